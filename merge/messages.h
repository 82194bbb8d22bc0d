// The program's fixed message texts, UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessarine {

inline constexpr std::string_view kOtherTaxpayer = "所选择的XML和上次的不是同一个企业！";
inline constexpr std::string_view kOtherSchema = "所选择的XML的抵扣发票种类不同！";
inline constexpr std::string_view kOtherPeriod = "所选择的XML的所属时期不同！";
inline constexpr std::string_view kNotADeclaration = "所选择的XML不是有效的申报文件！";
inline constexpr std::string_view kNoFileOpened = "无目标文件被打开！请先新选择！";
inline constexpr std::string_view kEditorNotADeclaration = "编辑器中的内容不是有效的申报文件，未保存！";
inline constexpr std::string_view kCrcSaveFailed = "CRC文件保存失败！";
inline constexpr std::string_view kAlreadyMerged = "所选择的XML已经合并过！";

// A file that brings `n` records the merge holds already.
inline std::string SomeRecordsAlreadyMerged(std::uint64_t n) {
  return "所选择的XML中有 " + std::to_string(n) + " 条记录已经合并过！";
}

}  // namespace tessarine
