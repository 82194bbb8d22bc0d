#include "crc/companion.h"

#include <array>
#include <vector>

#include "crc/crc32.h"
#include "merge/file_io.h"
#include "merge/messages.h"
#include "merge/readers.h"
#include "merge/text.h"

namespace tessarine {

namespace {

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"GBK\"?>";
constexpr std::string_view kCrcOpen = "<CRC>";

// The document's three lines, without their line breaks.
std::array<std::string, 3> CompanionLines(std::string_view fileName, std::string_view crcText) {
  std::string fileLine = "<FILE NAME=\"";
  fileLine += fileName;
  fileLine += "\" CRCVALUE=\"";
  fileLine += crcText;
  fileLine += "\"/></CRC>";
  return {std::string(kXmlDeclaration), std::string(kCrcOpen), std::move(fileLine)};
}

constexpr std::size_t kReadBlockSize = std::size_t{1} << 20;

// The keys of a text read in pieces are settled once the first occurrence of
// each of their six markers has been read: nothing read later changes them.
class KeyMarkerScan {
 public:
  bool Settled() const { return pending_.empty(); }

  // Looks for the missing markers in what `text` gained since the last call.
  void Scan(std::string_view text) {
    constexpr std::size_t kLongestMarker = kTaxpayerMarkers.start.size();
    const std::size_t from = scanned_ > kLongestMarker ? scanned_ - kLongestMarker : 0;
    std::erase_if(pending_, [&](std::string_view marker) {
      return text.find(marker, from) != std::string_view::npos;
    });
    scanned_ = text.size();
  }

 private:
  std::vector<std::string_view> pending_ = {
      kTaxpayerMarkers.start, kTaxpayerMarkers.end, kSchemaMarkers.start,
      kSchemaMarkers.end,     kPeriodMarkers.start, kPeriodMarkers.end};
  std::size_t scanned_ = 0;
};

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string CompanionPath(std::string_view savedPath) {
  const std::size_t slash = savedPath.rfind('/');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t keep = savedPath.size() - nameStart > 6 ? savedPath.size() - 6 : nameStart;
  while (keep > nameStart && IsUtf8Continuation(savedPath[keep])) --keep;
  std::string path(savedPath.substr(0, keep));
  path += "CRC.XML";
  return path;
}

std::string CompanionFileName(std::string_view declaration) {
  std::string name(GetSchemaName(declaration));
  name += GetPeriod(declaration);
  name += '_';
  name += GetTaxpayerId(declaration);
  name += "_JK.XML";
  return name;
}

std::string CompanionDocument(std::string_view fileName, std::string_view crcText) {
  std::string document;
  for (const std::string& line : CompanionLines(fileName, crcText)) {
    document += line;
    document += "\r\n";
  }
  return document;
}

CompanionEntry ReadCompanionEntry(const std::string& savedPath) {
  std::uint32_t crc = 0;
  std::string joined;
  LineJoiner joiner;
  KeyMarkerScan keys;
  ReadInBlocks(savedPath, kReadBlockSize, [&](std::string_view block) {
    crc = Crc32(crc, block);
    if (!keys.Settled()) {
      joiner.Feed(block, joined);
      keys.Scan(joined);
    }
  });
  return {CompanionFileName(joined), CrcText(crc)};
}

bool WriteCompanion(const std::string& savedPath, EditorText& editor, MessageSink& messages) {
  try {
    const CompanionEntry entry = ReadCompanionEntry(savedPath);
    editor.Clear();
    for (const std::string& line : CompanionLines(entry.fileName, entry.crcText)) editor.AddLine(line);
    editor.Save(CompanionPath(savedPath));
    return true;
  } catch (const std::exception& e) {
    messages.ShowError(kCrcSaveFailed, savedPath, e.what());
    return false;
  }
}

}  // namespace tessarine
