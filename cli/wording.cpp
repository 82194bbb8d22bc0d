/*
 * Turns the command line's phrases, notices, reasons and companion comparisons into English or
 * Chinese sentences. Fixed phrases sit in one table per language, indexed by the phrase's value,
 * and SayIn fills their numbered places with the caller's values. Notices and reasons go another
 * way: NoticeWording and ReasonWording choose between the English functions and the Chinese ones
 * of the merge, after taking out the two cases worded here for both languages, a missing file and
 * a folder that refuses new files. Functions take the language as an argument; Say alone asks the
 * system for it.
 */
#include "cli/wording.h"

#include <algorithm>
#include <variant>

#include "cli/console.h"
#include "files/path_rules.h"
#include "files/utf8.h"
#include "merge/reason_chinese.h"

namespace tessarine {

namespace {

// One row of a language's table: the phrase, so that the table can be
// checked to give every phrase in order, and its text.
struct Row {
  // Equals the row's index in its table. SayIn never reads it: it is there for the compile-time
  // check below.
  Phrase phrase;
  // UTF-8, with "{1}" to "{9}" where values go. The number picks the value, not its position in
  // the sentence, so a language may reorder or drop places: kSameInvoice names {3} before {2} in
  // Chinese, and the Chinese kMorePairs leaves out {2}.
  std::string_view text;
};

// Scripts read these sentences: a change to one is a change to the
// program's interface.
constexpr Row kEnglish[] = {
    {Phrase::kTryHelp, "Try 'tessarine --help' for more information."},
    {Phrase::kNoCommand, "no command given"},
    {Phrase::kUnknownCommand, "unknown command {1}"},
    {Phrase::kUnknownOption, "unknown option {1}"},
    {Phrase::kTakesNoValue, "{1} takes no value"},
    {Phrase::kNeeds, "{1} needs {2}"},
    {Phrase::kGivenTwice, "{1} given twice"},
    {Phrase::kValueEmpty, "{1} {2} is empty"},
    {Phrase::kGoesWithOnly, "{1} goes with {2} only"},
    {Phrase::kGoesWithChecksOnly, "{1} goes with verify and crc -c only"},
    {Phrase::kListSeparator, ", "},
    {Phrase::kNeedsAFile, "{1} needs at least one FILE"},
    {Phrase::kByKeyTakesNoOutput, "--by-key takes no -o: it names each output by its keys"},
    {Phrase::kNoStandardOutput, "merge cannot write to standard output: OUT needs its companion beside it"},
    {Phrase::kCannotWriteStandardOutput, "cannot write standard output: {1}"},
    {Phrase::kOutputExists, "{1} exists; nothing written (--no-clobber)"},
    {Phrase::kNotEndingInJkXml, "-o {1} does not end in JK.XML: its companion would be {2}, which may be another file's"},
    {Phrase::kOwnName, "the declaration's own name is {1}"},
    {Phrase::kGroupMerged, "{1}: files {2}, records {3}, skipped {4}"},
    {Phrase::kPassed, "{1}: OK"},
    {Phrase::kFailed, "{1}: FAILED"},
    {Phrase::kFailedBecause, "{1}: FAILED ({2})"},
    {Phrase::kFailedUnread, "{1}: FAILED open or read"},
    {Phrase::kNotACrcLine, "{1}:{2}: not a line of crc's output"},
    {Phrase::kNoCrcLine, "{1}: no line of crc's output"},
    {Phrase::kNoKeys, "not a declaration: no taxpayer, schema or period"},
    {Phrase::kCompanionMissing, "companion missing: {1}"},
    {Phrase::kNameDiffers, "name differs: {1} names \"{2}\", expected \"{3}\""},
    {Phrase::kCrcDiffers, "CRC differs: {1} has {2}, the file's CRC-32 is {3}"},
    {Phrase::kNotCompanionForm, "companion {1} is not in the form the companion step writes"},
    {Phrase::kDifferenceSeparator, "; "},
    {Phrase::kCannotRead, "  cannot read: {1}"},
    {Phrase::kIsDeclaration, "  declaration: yes"},
    {Phrase::kNoDeclaration, "  declaration: no, {1}"},
    {Phrase::kEncoding, "  encoding: {1}"},
    {Phrase::kEncodingNotGbk, "  encoding: {1}, not GBK"},
    {Phrase::kNoEncoding, "none declared"},
    {Phrase::kKeys, "  keys: {1}"},
    {Phrase::kTaxpayer, "taxpayer"},
    {Phrase::kSchema, "schema"},
    {Phrase::kPeriod, "period"},
    {Phrase::kKey, "{1} \"{2}\""},
    {Phrase::kEmptyKey, "{1} \"{2}\" (empty)"},
    {Phrase::kFileName, "  file name: {1}"},
    {Phrase::kRecords, "  records: {1}, {2} found"},
    {Phrase::kRecordsDiffer, "  records: {1}, {2} found, which differ"},
    {Phrase::kDeclaredCount, "{1} declared"},
    {Phrase::kNoDeclaredCount, "no count declared"},
    {Phrase::kNoDuplicates, "  duplicates: none"},
    {Phrase::kDuplicates, "  duplicates: {1} ({2})"},
    {Phrase::kRepeats, "{1} repeats {2}"},
    {Phrase::kNoSameInvoices, "  invoices declared twice: none"},
    {Phrase::kSameInvoices, "  invoices declared twice: {1} ({2})"},
    {Phrase::kSameInvoice, "{1} repeats {2} of {3}, {4}"},
    {Phrase::kOneDiffers, "{1} differs"},
    {Phrase::kSomeDiffer, "{1} differ"},
    {Phrase::kOtherBytesDiffer, "other bytes differ"},
    {Phrase::kPairSeparator, "; "},
    {Phrase::kMorePairs, "{1}{2}..."},
    {Phrase::kCompanionOfInput, "  companion: none (standard input)"},
    {Phrase::kCompanionPassed, "  companion: OK ({1})"},
    {Phrase::kCompanionAbsent, "  companion: missing ({1})"},
    {Phrase::kCompanionFailed, "  companion: FAILED ({1})"},
    {Phrase::kNoDisplay,
     "no display found to open the main window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"
     "The commands need none: see 'tessarine --help'."},
    {Phrase::kDisplayUnusable, "cannot open the main window: {1}; the commands need no display: see 'tessarine --help'"},
    {Phrase::kNoXServer, "no X server answers on display {1}"},
    {Phrase::kXServerRefuses, "the X server of display {1} refuses the connection: {2}"},
    {Phrase::kCannotOpenWindow, "cannot open the main window: {1}"},
    {Phrase::kNoProgramFolder, "cannot find the program's folder: /proc/self/exe: {1}"},
    {Phrase::kHelpIntroduction,
     "Usage: tessarine [COMMAND [OPTIONS] FILE...]\n"
     "Merges tax declaration files and writes their CRC companion files.\n"
     "With no command, opens the main window.\n"
     "\n"
     "Commands:\n"},
    {Phrase::kHelpOptions, "\nOptions:\n"},
    {Phrase::kHelpExitStatus,
     "\n"
     "Exit status: 0 all good; 1 a file refused, a check failed, a companion\n"
     "disagrees; 2 trouble: a usage error, a file that cannot be read or written.\n"},
    {Phrase::kMergeHelp,
     "merge the declarations FILE... (the first is the\n"
     "reference) into OUT and write OUT's CRC companion"},
    {Phrase::kCrcHelp,
     "print the CRC-32 of each file; with no FILE, or\n"
     "FILE -, of standard input"},
    {Phrase::kVerifyHelp, "check each saved declaration against its CRC companion"},
    {Phrase::kCheckHelp,
     "check saved declarations before handing them in: the\n"
     "markers, keys, record count, duplicate records,\n"
     "invoices declared twice and the companion"},
    {Phrase::kOutputHelp,
     "where merge writes the merged declaration: a name\n"
     "ending in JK.XML, whose companion is CRC.XML in place\n"
     "of JK.XML"},
    {Phrase::kNoDuplicatesHelp,
     "merge refuses a file with any record merged before,\n"
     "or with an invoice number merged before in another\n"
     "record (without it, such a file is merged with a\n"
     "warning, and only a file whose records all were\n"
     "merged is refused)"},
    {Phrase::kNoClobberHelp, "merge refuses an OUT that exists, or whose\ncompanion exists"},
    {Phrase::kByKeyHelp,
     "merge sorts FILE... into groups by taxpayer, schema\n"
     "and period, and writes each group's declaration into\n"
     "DIR under its own FILE NAME, with its companion"},
    {Phrase::kDirectoryHelp, "where merge --by-key writes"},
    {Phrase::kJsonHelp, "check reports as JSON"},
    {Phrase::kFilesFromHelp,
     "also take the files named in LIST, one a line (a CR\n"
     "before the line break dropped); - is standard input"},
    {Phrase::kNullHelp, "the names in LIST end with a NUL byte instead, as\nfind -print0 writes them"},
    {Phrase::kCheckOptionHelp, "crc reads FILE... as its own output and checks the\nfiles listed there"},
    {Phrase::kQuietHelp, "verify and crc -c print only the failures"},
    {Phrase::kStatusHelp, "verify and crc -c print nothing: the exit status\nsays"},
    {Phrase::kHelpHelp, "show this help"},
    {Phrase::kVersionHelp, "show the version"},
};

// Short sentences an accountant reads at a glance; the window's own words
// where it has them (CRC文件, 纳税人识别号, 没有声明记录数, 其他内容不同, the
// JK.XML warning).
constexpr Row kChinese[] = {
    {Phrase::kTryHelp, "请用 'tessarine --help' 查看用法。"},
    {Phrase::kNoCommand, "没有给出命令"},
    {Phrase::kUnknownCommand, "未知的命令 {1}"},
    {Phrase::kUnknownOption, "未知的选项 {1}"},
    {Phrase::kTakesNoValue, "{1} 不带值"},
    {Phrase::kNeeds, "{1} 需要 {2}"},
    {Phrase::kGivenTwice, "{1} 给出了两次"},
    {Phrase::kValueEmpty, "{1} 的 {2} 为空"},
    {Phrase::kGoesWithOnly, "{1} 只能用于 {2}"},
    {Phrase::kGoesWithChecksOnly, "{1} 只能用于 verify 和 crc -c"},
    {Phrase::kListSeparator, "、"},
    {Phrase::kNeedsAFile, "{1} 至少需要一个文件 FILE"},
    {Phrase::kByKeyTakesNoOutput, "--by-key 不能与 -o 同用：每个输出文件都按自己的纳税人识别号、抵扣发票种类和所属时期命名"},
    {Phrase::kNoStandardOutput, "merge 不能写到标准输出：OUT 的CRC文件要写在它旁边"},
    {Phrase::kCannotWriteStandardOutput, "无法写入标准输出：{1}"},
    {Phrase::kOutputExists, "{1} 已存在，没有写入任何文件（--no-clobber）"},
    {Phrase::kNotEndingInJkXml, "-o {1}：文件名不以JK.XML结尾，CRC文件可能会替换其他文件：{2}"},
    {Phrase::kOwnName, "申报文件自己的文件名为 {1}"},
    {Phrase::kGroupMerged, "{1}: {2} 个文件，{3} 条记录，跳过 {4} 条"},
    {Phrase::kPassed, "{1}: 通过"},
    {Phrase::kFailed, "{1}: 未通过"},
    {Phrase::kFailedBecause, "{1}: 未通过（{2}）"},
    {Phrase::kFailedUnread, "{1}: 未通过（无法打开或读取）"},
    {Phrase::kNotACrcLine, "{1}:{2}: 不是 crc 输出的行"},
    {Phrase::kNoCrcLine, "{1}: 没有一行是 crc 的输出"},
    {Phrase::kNoKeys, "不是申报文件：没有纳税人识别号、抵扣发票种类或所属时期"},
    {Phrase::kCompanionMissing, "缺少CRC文件：{1}"},
    {Phrase::kNameDiffers, "文件名不符：{1} 记录的是“{2}”，应为“{3}”"},
    {Phrase::kCrcDiffers, "CRC不符：{1} 记录的是 {2}，文件的 CRC-32 为 {3}"},
    {Phrase::kNotCompanionForm, "CRC文件 {1} 的格式不对"},
    {Phrase::kDifferenceSeparator, "；"},
    {Phrase::kCannotRead, "  无法读取：{1}"},
    {Phrase::kIsDeclaration, "  申报文件：是"},
    {Phrase::kNoDeclaration, "  申报文件：否，{1}"},
    {Phrase::kEncoding, "  编码：{1}"},
    {Phrase::kEncodingNotGbk, "  编码：{1}，不是 GBK"},
    {Phrase::kNoEncoding, "没有声明编码"},
    {Phrase::kKeys, "  {1}"},
    {Phrase::kTaxpayer, "纳税人识别号"},
    {Phrase::kSchema, "抵扣发票种类"},
    {Phrase::kPeriod, "所属时期"},
    {Phrase::kKey, "{1}“{2}”"},
    {Phrase::kEmptyKey, "{1}“{2}”（为空）"},
    {Phrase::kFileName, "  文件名：{1}"},
    {Phrase::kRecords, "  记录数：{1}，实际有 {2} 条"},
    {Phrase::kRecordsDiffer, "  记录数：{1}，实际有 {2} 条，两者不符"},
    {Phrase::kDeclaredCount, "声明 {1} 条"},
    {Phrase::kNoDeclaredCount, "没有声明记录数"},
    {Phrase::kNoDuplicates, "  重复记录：无"},
    {Phrase::kDuplicates, "  重复记录：{1} 条（{2}）"},
    {Phrase::kRepeats, "{1} 重复 {2}"},
    {Phrase::kNoSameInvoices, "  重复申报的发票：无"},
    {Phrase::kSameInvoices, "  重复申报的发票：{1} 条（{2}）"},
    {Phrase::kSameInvoice, "{1} 与 {3} 的票号 {2} 相同，{4}"},
    {Phrase::kOneDiffers, "{1}不同"},
    {Phrase::kSomeDiffer, "{1}不同"},
    {Phrase::kOtherBytesDiffer, "其他内容不同"},
    {Phrase::kPairSeparator, "；"},
    {Phrase::kMorePairs, "{1}等"},
    {Phrase::kCompanionOfInput, "  CRC文件：无（标准输入）"},
    {Phrase::kCompanionPassed, "  CRC文件：通过（{1}）"},
    {Phrase::kCompanionAbsent, "  CRC文件：没有（{1}）"},
    {Phrase::kCompanionFailed, "  CRC文件：未通过（{1}）"},
    {Phrase::kNoDisplay,
     "找不到可以打开主窗口的显示器（DISPLAY 和 WAYLAND_DISPLAY 都没有设置）\n"
     "各个命令不需要显示器：请用 'tessarine --help' 查看用法。"},
    {Phrase::kDisplayUnusable, "无法打开主窗口：{1}；各个命令不需要显示器：请用 'tessarine --help' 查看用法"},
    {Phrase::kNoXServer, "显示器 {1} 上没有 X 服务器应答"},
    {Phrase::kXServerRefuses, "显示器 {1} 的 X 服务器拒绝连接：{2}"},
    {Phrase::kCannotOpenWindow, "无法打开主窗口：{1}"},
    {Phrase::kNoProgramFolder, "找不到程序所在的文件夹：/proc/self/exe：{1}"},
    {Phrase::kHelpIntroduction,
     "用法：tessarine [COMMAND [OPTIONS] FILE...]\n"
     "合并税务申报文件，并写入它们的CRC文件。\n"
     "不带命令时打开主窗口。\n"
     "\n"
     "命令：\n"},
    {Phrase::kHelpOptions, "\n选项：\n"},
    {Phrase::kHelpExitStatus,
     "\n"
     "退出状态：0 全部正常；1 有文件被拒绝、检查未通过或CRC文件不符；\n"
     "2 出错：用法错误，或文件无法读取或写入。\n"},
    {Phrase::kMergeHelp,
     "把申报文件 FILE...（第一个为参考文件）合并为 OUT，\n"
     "并写入 OUT 的CRC文件"},
    {Phrase::kCrcHelp,
     "显示每个文件的 CRC-32；没有 FILE 或 FILE 为 -\n"
     "时，显示标准输入的 CRC-32"},
    {Phrase::kVerifyHelp, "用CRC文件核对每个已保存的申报文件"},
    {Phrase::kCheckHelp,
     "申报前检查已保存的申报文件：标记、纳税人识别号、\n"
     "抵扣发票种类、所属时期、记录数、重复记录、\n"
     "重复申报的发票和CRC文件"},
    {Phrase::kOutputHelp,
     "merge 写入合并后的申报文件的位置：文件名须以\n"
     "JK.XML 结尾，其CRC文件名把 JK.XML 换成 CRC.XML"},
    {Phrase::kNoDuplicatesHelp,
     "merge 拒绝有记录已合并过、或有票号已合并过但内容\n"
     "不同的文件（不加此选项时，这样的文件照常合并并\n"
     "给出警告，只拒绝所有记录都已合并过的文件）"},
    {Phrase::kNoClobberHelp, "OUT 或其CRC文件已存在时，merge 不写入"},
    {Phrase::kByKeyHelp,
     "merge 按纳税人识别号、抵扣发票种类和所属时期把\n"
     "FILE... 分组，每组的申报文件以其自己的文件名连同\n"
     "CRC文件写入 DIR"},
    {Phrase::kDirectoryHelp, "merge --by-key 写入的文件夹"},
    {Phrase::kJsonHelp, "check 以 JSON 格式报告"},
    {Phrase::kFilesFromHelp,
     "另外处理 LIST 中列出的文件，每行一个（换行前的\n"
     "CR 去掉）；- 为标准输入"},
    {Phrase::kNullHelp, "LIST 中的文件名改以 NUL 字节结尾，如\nfind -print0 的输出"},
    {Phrase::kCheckOptionHelp, "crc 把 FILE... 当作自己的输出读取，并核对其中\n列出的文件"},
    {Phrase::kQuietHelp, "verify 和 crc -c 只显示未通过的文件"},
    {Phrase::kStatusHelp, "verify 和 crc -c 什么也不显示，只以退出状态\n表示结果"},
    {Phrase::kHelpHelp, "显示本帮助"},
    {Phrase::kVersionHelp, "显示版本"},
};

// Every table gives every phrase, in the order of the enumeration.
template <std::size_t kSize>
constexpr bool GivesEveryPhraseInOrder(const Row (&table)[kSize]) {
  // The number of phrases is taken from kVersionHelp, so it must stay the last one of the
  // enumeration. A phrase added after it would not be counted here, and SayIn would index past the
  // end of the tables.
  if (kSize != static_cast<std::size_t>(Phrase::kVersionHelp) + 1) return false;
  for (std::size_t i = 0; i < kSize; ++i) {
    // Two rows swapped, or one given twice in place of another, leave the size right; only
    // comparing each row with its index finds them. Without this a phrase would be said with
    // another one's sentence.
    if (table[i].phrase != static_cast<Phrase>(i)) return false;
  }
  return true;
}
// A table that lacks a row or has it out of place stops the build, which is what lets SayIn index
// the tables without a check of its own.
static_assert(GivesEveryPhraseInOrder(kEnglish) && GivesEveryPhraseInOrder(kChinese));

// Gives the sentence alone, without the path or the reason, which ConsoleMessages::Write puts
// around it. The switch has no default label, so that a compiler that warns of unhandled
// enumerators can point out a notice added without a sentence.
std::string English(const Message& message) {
  switch (message.notice) {
    case Notice::kOtherTaxpayer: return "not the same taxpayer as the first file";
    case Notice::kOtherSchema: return "not the same kind of invoices (schema) as the first file";
    case Notice::kOtherPeriod: return "not the same period as the first file";
    case Notice::kOtherEncoding: return "not the same encoding as the first file";
    case Notice::kNotADeclaration: return "not a declaration";
    // A file that does not exist does not get this sentence through NoticeWording, which answers
    // "no such file" before it comes here.
    case Notice::kNoFileOpened: return "cannot be opened";
    case Notice::kEditorNotADeclaration: return "the text is not a declaration; not saved";
    case Notice::kMergeNotADeclaration: return "the merged text is no longer a declaration; cannot merge further";
    case Notice::kCrcSaveFailed: return "the CRC companion could not be saved";
    case Notice::kAlreadyMerged: return "every record of it is merged already";
    // The verb follows the count: 1 gives "1 of its records is merged already, left out", 3 gives
    // "3 of its records are merged already, left out".
    case Notice::kSomeAlreadyMerged:
      return std::to_string(message.count) + (message.count == 1 ? " of its records is" : " of its records are") +
             " merged already, left out";
    // Here the records are not said to be left out: the same invoice number with other bytes is
    // for the user to judge. A count of 2 gives "2 of its records carry an invoice number ...", a
    // count of 1 "carries".
    case Notice::kInvoicesMergedBefore:
      return std::to_string(message.count) + (message.count == 1 ? " of its records carries" : " of its records carry") +
             " an invoice number merged before with other bytes; check them";
    case Notice::kSavedNotConfirmed: return "saved, but the system could not confirm it is on disk";
    case Notice::kInterruptedSaveFinished:
      return "a save of this declaration and its companion was interrupted; it is finished now";
    case Notice::kInterruptedSaveUndone:
      return "a save of this declaration and its companion was interrupted; what it left is removed, "
             "the pair is as it was";
  }
  // Reached only by a value that none of the cases names; the text is then empty.
  return {};
}

// The folder of `path`, as it names it: "." for none.
std::string FolderOf(const std::string& path) {
  const PathRules& rules = PathRules::System();
  // Searching from the end finds the last separator, and asking the rules for each character takes
  // whatever the system counts as one.
  const auto last = std::find_if(path.rbegin(), path.rend(), [&rules](char c) { return rules.IsSeparator(c); });
  if (last == path.rend()) return ".";
  // A reverse iterator's distance to rend() is the character's index plus one, hence the
  // subtraction. In "/home/a.xml" the last separator is at index 5: the distance is 6, `end` is 5,
  // and the folder is "/home".
  const std::size_t end = static_cast<std::size_t>(path.rend() - last) - 1;
  // With the only separator at the very start, as in "/a.xml", `end` is 0 and cutting there would
  // leave an empty name; one character is kept, so that the folder is "/".
  return path.substr(0, end == 0 ? 1 : end);
}

}  // namespace

// Goes through the sentence once and appends to a separate string, so an inserted value is not
// searched for places itself: a file named "{2}" is shown under that name. The values are views,
// read only during the call, so temporaries made in the call's own argument list live long enough.
std::string SayIn(Language language, Phrase phrase, std::initializer_list<std::string_view> values) {
  // The phrase's number is the row's index, with no bound check; the static_assert above is what
  // this rests on.
  const Row& row = (language == Language::kChinese ? kChinese : kEnglish)[static_cast<std::size_t>(phrase)];
  const std::string_view text = row.text;
  std::string said;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // "{N}": the tables have no more than nine values to a phrase.
    const bool value = text[at] == '{' && at + 2 < text.size() && text[at + 2] == '}' && text[at + 1] >= '1' &&
                       text[at + 1] <= '9';
    // "{1}" gives index 0. Text that is no place gets values.size(), which fails the next test
    // just as a place without a value does: "{3}" with two values has index 2, is not below 2, and
    // stays in the sentence as written.
    const std::size_t index = value ? static_cast<std::size_t>(text[at + 1] - '1') : values.size();
    if (index < values.size()) {
      said += values.begin()[index];
      // Together with the loop's own step this passes the three characters of "{N}".
      at += 2;
    } else {
      // Copying byte by byte does not harm Chinese text: in UTF-8 the bytes of a character outside
      // ASCII are all 0x80 or above, so none of them can be taken for a brace or a digit.
      said += text[at];
    }
  }
  return said;
}

// For callers with no language at hand. The language is asked for at each call; on Linux that
// reads the current locale, so before the program has set it from the environment this speaks
// English.
std::string Say(Phrase phrase, std::initializer_list<std::string_view> values) {
  return SayIn(MessageLanguage(), phrase, values);
}

// An empty result means that the companion agrees. The order of the tests matters: a fault hides
// any comparison, and the differences are looked at only once the state is known not to be kOk.
std::string CompanionWording(const CompanionComparison& comparison, const std::string& companionPath,
                             const CompanionEntry& entry, Language language) {
  // With a fault the reason is the whole text, and neither the companion's path nor the entry is
  // used.
  if (comparison.fault) return ReasonWording(*comparison.fault, language);
  if (comparison.state == CompanionComparison::State::kOk) return {};
  const std::string companion = ShownName(companionPath);
  // The state is not kOk, yet neither a differing name nor a differing CRC is recorded, so what is
  // left to report is the companion's form.
  if (!comparison.recordedName && !comparison.recordedCrc) {
    return SayIn(language, Phrase::kNotCompanionForm, {companion});
  }
  std::string said;
  if (comparison.recordedName) {
    // The names are GBK, as the declaration's keys; the text is UTF-8.
    said = SayIn(language, Phrase::kNameDiffers,
                 {companion, Utf8FromGbk(*comparison.recordedName), Utf8FromGbk(entry.fileName)});
  }
  // Not an alternative to the name: both may differ, and then both are said, the name first.
  if (comparison.recordedCrc) {
    // The separator goes between two differences only. With both the text reads "name differs:
    // ...; CRC differs: ..."; with the CRC alone `said` is still empty and nothing precedes it.
    if (!said.empty()) said += SayIn(language, Phrase::kDifferenceSeparator);
    said += SayIn(language, Phrase::kCrcDiffers, {companion, *comparison.recordedCrc, entry.crcText});
  }
  return said;
}

// Words one case itself, a file that could not be created because its folder refuses new files,
// since there the folder has to be named as well as the file. On Windows RefusedByItsFolder always
// answers no, so each reason takes the general path.
std::string ReasonWording(const Reason& reason, Language language) {
  const bool chinese = language == Language::kChinese;
  const FileFault* fault = std::get_if<FileFault>(&reason);
  // `fault` is null when the reason holds something other than a file fault, so that test must
  // stand before the dereference. SystemReason is handed to ChineseReason as a function, for it to
  // word system codes with. The English called here takes a reason; the one above takes a message.
  if (fault == nullptr || !RefusedByItsFolder(*fault)) return chinese ? ChineseReason(reason, SystemReason) : English(reason);
  // For a path without a separator, such as "outJK.XML", FolderOf gives ".", so the sentence still
  // has a folder to name.
  const std::string file = ShownName(fault->path), folder = ShownName(FolderOf(fault->path));
  const std::string why = SystemReason(fault->systemCode);
  if (chinese) return "无法创建文件 " + file + "：文件夹 " + folder + " 不允许在其中创建文件（" + why + "）";
  return "Cannot create file " + file + ": the folder " + folder + " lets no file be made in it (" + why + ")";
}

// Carries its own spacing, as ConsoleMessages::Write puts the notice straight after it: the
// English colon needs a space, the full-width Chinese one does not.
std::string WarningWording(Language language) { return language == Language::kChinese ? "警告：" : "warning: "; }

// The two languages put the numbers in opposite order: 2 refused of 5 is "2 of 5 files refused" in
// English, while the Chinese sentence names 5 first. That is why each is built apart.
std::string RefusedWording(std::size_t refused, std::size_t total, Language language) {
  if (language == Language::kChinese) {
    return std::to_string(total) + " 个文件中有 " + std::to_string(refused) + " 个被拒绝，没有写入任何文件";
  }
  return std::to_string(refused) + " of " + std::to_string(total) + " files refused; nothing written";
}

// Asked in two places that must agree: NoticeWording then says only that the file does not exist,
// and ConsoleMessages::Write leaves out the reason in parentheses. If only one of them asked, the
// message would say the same thing twice or lose its reason.
bool SaysFileIsMissing(const Message& message) {
  const FileFault* fault = std::get_if<FileFault>(&message.reason);
  // Both the notice and the reason must fit: a missing file behind another notice keeps that
  // notice's sentence and its reason. The null test guards the dereference after it.
  return message.notice == Notice::kNoFileOpened && fault != nullptr && IsMissingFile(*fault);
}

std::string NoticeWording(const Message& message, Language language) {
  // Comes before the choice by notice, since kNoFileOpened has a more general sentence of its own,
  // meant for files that are there but cannot be opened.
  if (SaysFileIsMissing(message)) return language == Language::kChinese ? "文件不存在！" : "no such file";
  return language == Language::kChinese ? NoticeText(message) : English(message);
}

}  // namespace tessarine
