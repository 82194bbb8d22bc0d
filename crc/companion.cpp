#include "crc/companion.h"

#include "crc/crc32.h"
#include "merge/file_io.h"
#include "merge/messages.h"
#include "merge/readers.h"
#include "merge/text.h"

namespace tessarine {

namespace {

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"GBK\"?>";
constexpr std::string_view kCrcOpen = "<CRC>";

std::string FileLine(std::string_view fileName, std::string_view crcText) {
  std::string line = "<FILE NAME=\"";
  line += fileName;
  line += "\" CRCVALUE=\"";
  line += crcText;
  line += "\"/></CRC>";
  return line;
}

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
  const std::string fileLine = FileLine(fileName, crcText);
  std::string document;
  for (std::string_view line : {kXmlDeclaration, kCrcOpen, std::string_view(fileLine)}) {
    document += line;
    document += "\r\n";
  }
  return document;
}

bool WriteCompanion(const std::string& savedPath, EditorText& editor, MessageSink& messages) {
  try {
    // One read gives both the CRC and the keys, so they describe the same bytes.
    std::string saved = ReadWholeFile(savedPath);
    const std::string crcText = CrcText(Crc32(0, saved));
    const std::string fileName = CompanionFileName(JoinLines(std::move(saved)));
    editor.Clear();
    editor.AddLine(kXmlDeclaration);
    editor.AddLine(kCrcOpen);
    editor.AddLine(FileLine(fileName, crcText));
    editor.Save(CompanionPath(savedPath));
    return true;
  } catch (const std::exception& e) {
    messages.ShowError(kCrcSaveFailed, savedPath, e.what());
    return false;
  }
}

}  // namespace tessarine
