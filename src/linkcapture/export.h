#pragma once
// Export formats of the link table and auto-save of both capture modes.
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

// Writes the rows into a new workbook with one sheet (row r of the list into sheet row
// r, value c into column c, from A1), column c getting widths[c] character widths. The
// workbook is written to a temporary file beside the target and renamed over it, so an
// existing file is replaced whole or left whole. False when it could not be written.
bool writeExcelDocument(const std::filesystem::path& path, const std::vector<std::vector<ExcelCell>>& rows,
                        const std::vector<double>& widths, std::string_view sheetName = "链接捕获记录");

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

// Auto-save of text capture: record.txt in the folder (nothing written for empty text).
// False when writing failed.
bool autoSaveText(const std::filesystem::path& folder, const std::u32string& text, const std::string& encoding);
// Auto-save of link capture: record.xlsx (left untouched when there is no row).
bool autoSaveLinks(const std::filesystem::path& folder, const std::vector<LinkRow>& rows);
// The auto-save step of the capture dispatch: model 0 links, 1 text.
bool autoSaveCaptureDatas(const std::filesystem::path& folder, int model, const std::u32string& text,
                          const std::vector<LinkRow>& rows, const std::string& encoding);

} // namespace quenlor::linkcapture
