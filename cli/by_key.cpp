#include "cli/by_key.h"

#include <algorithm>
#include <unordered_map>

#include "files/file_error.h"
#include "files/path_rules.h"

namespace tessarine {

std::optional<std::string> OwnFileName(const CompanionEntry& entry) {
  const PathRules& rules = PathRules::System();
  const bool usable = !entry.taxpayer.empty() && !entry.schema.empty() && !entry.period.empty() &&
                      std::none_of(entry.fileName.begin(), entry.fileName.end(), [&rules](char c) {
                        return rules.IsSeparator(c) || static_cast<unsigned char>(c) < 0x20;
                      });
  if (!usable) return std::nullopt;
  return entry.fileName;
}

// Grouped by the FILE NAME rather than the three keys: keys that differ but
// make one name (schema "AB" and period "C", or "A" and "BC") then meet in
// one merge, which refuses the one that differs, instead of two merges
// writing one file.
KeyGroups GroupByKey(const std::vector<std::string>& files, MessageSink& messages) {
  KeyGroups sorted;
  std::unordered_map<std::string, std::size_t> groupOf;  // by FILE NAME
  for (const std::string& file : files) {
    std::optional<std::string> name;
    try {
      name = OwnFileName(ReadCompanionEntry(file));
    } catch (const FileError& e) {
      messages.ShowInformation(Message{Notice::kNoFileOpened, file, e.Fault()});
      ++sorted.leftOut;
      continue;
    }
    if (!name) {
      messages.ShowError(Message{Notice::kNotADeclaration, file});
      ++sorted.leftOut;
      continue;
    }
    const auto [group, added] = groupOf.try_emplace(*name, sorted.groups.size());
    if (added) sorted.groups.push_back({*name, {}});
    sorted.groups[group->second].files.push_back(file);
  }
  return sorted;
}

}  // namespace tessarine
