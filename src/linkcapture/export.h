#pragma once
// Export formats of the link table and auto-save of both capture modes.
#include "base/files.h"
#include "base/textrecord.h"
#include "linkcapture/linkrecord.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quenlor::publicMethods {

// One cell of a workbook: a number or a text.
using ExcelCell = std::variant<long long, std::u32string>;
// A workbook cell holds at most this many characters; longer texts are cut.
inline constexpr std::size_t INT_MAX_CELL_CHARS = 32767;

// Writes the rows into a new workbook with one sheet (row r of the list into sheet row
// r, value c into column c, from A1), column c getting widths[c] character widths. The
// workbook is written to a temporary file beside the target and renamed over it, so an
// existing file is replaced whole or left whole (links followed, streams written into:
// publicMethods::writeFileThrough). False when it could not be written.
// cutCells (when given) counts the texts cut to INT_MAX_CELL_CHARS.
bool writeExcelDocument(const std::filesystem::path& path, const std::vector<std::vector<ExcelCell>>& rows,
                        const std::vector<double>& widths, std::string_view sheetName = "链接捕获记录",
                        std::size_t* cutCells = nullptr);

} // namespace quenlor::publicMethods

namespace quenlor::linkcapture {

// The text export: one block per row (index.【type】, link, 提取码：, 备注：, the dashes),
// joined by line breaks, no final line break.
std::u32string linksToText(const std::vector<LinkRow>& rows);

// The rows of the workbook: the header row, then every table row.
std::vector<std::vector<publicMethods::ExcelCell>> workbookRows(const std::vector<LinkRow>& rows);
// Writes the link table as a workbook (sheet "链接捕获记录", widths 5, 50, 7, 30, 15).
// Nothing is written for an empty table (true then). False when writing failed.
bool saveLinksWorkbook(const std::filesystem::path& path, const std::vector<LinkRow>& rows);

// The parts of an export template, cut at the first loop markers.
struct HtmlTemplate {
    std::u32string head, row, tail;
};
// Empty when the template lacks "[@LOOP->]" or "[@<-LOOP]" (or has them in the wrong order).
std::optional<HtmlTemplate> splitTemplate(std::u32string_view templateText);

// Text made safe to put into an HTML page, in element content or a quoted attribute.
std::u32string escapeHtml(std::u32string_view text);
// Text made safe inside a quoted JavaScript string that stands in an HTML attribute.
std::u32string escapeScriptString(std::u32string_view text);
// The code part of a row: empty without a code, otherwise the code and its "复制" button
// inside an opened span of class STYLE2.
std::u32string htmlCodePart(std::u32string_view code);
// A copy of the row template with its five markers filled (every value escaped). The
// markers are filled in one pass, so a value holding marker text is never filled again.
std::u32string fillTemplateRow(std::u32string_view rowTemplate, const LinkRow& row);
// The head with the character set its first "charset=" declares made the given encoding,
// so a page written in GBK does not announce itself as UTF-8. Unchanged without one.
std::u32string declareCharset(std::u32string_view head, std::string_view encoding);
// The whole page: head, then a line break and a filled row for every row, then tail.
// With an encoding, the head declares it (declareCharset). Empty when the template lacks
// a loop marker.
std::optional<std::u32string> buildHtmlPage(std::u32string_view templateText, const std::vector<LinkRow>& rows,
                                            std::string_view encoding = {});

// Writes the link table as a workbook; counts the texts cut to the cell limit (cutCells).
bool saveLinksWorkbook(const std::filesystem::path& path, const std::vector<LinkRow>& rows, std::size_t* cutCells);

// How many records of earlier runs are kept beside each auto-save file.
inline constexpr int INT_KEPT_RECORDS = 20;
// Keeps an earlier run's auto-save file (record.txt or record.xlsx) beside it as
// record-YYYYMMDD-HHMMSS.txt / .xlsx, named after its own modification time (a "-2", "-3"
// ... after the time when that name holds something else), then removes the oldest such
// copies beyond INT_KEPT_RECORDS. The name of the copy; empty when there was no file to
// keep or it could not be kept.
std::filesystem::path keepEarlierRecord(const std::filesystem::path& file);
// The kept copies of an auto-save file, oldest first.
std::vector<std::filesystem::path> keptRecords(const std::filesystem::path& file);

// What one auto-save did, for the status line. Each notice is given once per run.
struct AutoSaveReport {
    bool written = true; // false: the file could not be written (the old one stands)
    publicMethods::WriteError error = publicMethods::WriteError::None; // why, when it could not
    std::filesystem::path file;                                        // the file written or meant
    std::filesystem::path keptCopy; // where the earlier run's file was kept (first save of the file)
    bool notKept = false;           // an earlier run's file could not be kept: it was left as it is
                                    // and nothing was written (written is false)
    std::u32string replaced;        // characters written as "?" (first time in this run)
    std::size_t cutCells = 0;       // workbook texts cut to the cell limit (first time in this run)
};

// Auto-save of one run of the program into one folder: record.txt for text capture,
// record.xlsx for link capture. The first save of each file in a run keeps the file an
// earlier run left (keepEarlierRecord) and writes it anew; later saves of record.txt write
// only what changed at its end (publicMethods::TextRecord), record.xlsx is replaced. A
// file that cannot be kept is not replaced: the save is not made, and the next one tries
// again. Text goes out in the chosen encoding with "?" for the characters it cannot hold.
class AutoSaver {
public:
    // Mends record.txt first when a save of an earlier run was cut short (TextRecord::repair).
    explicit AutoSaver(std::filesystem::path folder);
    const std::filesystem::path& folder() const { return folder_; }
    // What the start found of a save cut short.
    publicMethods::TextRecord::Repair repaired() const { return repaired_; }
    // The text box's text, changed from the position changedFrom on since the last save
    // that succeeded. Nothing is written for empty text (report.written stays true).
    AutoSaveReport saveText(const publicMethods::RecordSource& text, std::size_t changedFrom,
                            const std::string& encoding);
    // The same for a text given whole (changed from its start).
    AutoSaveReport saveText(const std::u32string& text, const std::string& encoding);
    // An undo left the box empty: record.txt, when this run has written it, is emptied.
    AutoSaveReport saveEmptyText();
    // Nothing is written, and record.xlsx is left as it is, without a row.
    AutoSaveReport saveLinks(const std::vector<LinkRow>& rows);
    // The auto-save step of the capture dispatch: model 0 links, 1 text.
    AutoSaveReport save(int model, const std::u32string& text, const std::vector<LinkRow>& rows,
                        const std::string& encoding);

private:
    // False when the earlier run's file is there and could not be kept.
    bool keepOnce(const std::filesystem::path& file, bool& kept, AutoSaveReport& report);

    std::filesystem::path folder_;
    publicMethods::TextRecord record_;
    publicMethods::TextRecord::Repair repaired_ = publicMethods::TextRecord::Repair::Nothing;
    bool textKept_ = false, linksKept_ = false;
    bool toldReplaced_ = false, toldCut_ = false;
};

} // namespace quenlor::linkcapture
