#include "linkcapture/export.h"

#include "base/constant.h"
#include "base/files.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/diagnostics.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <optional>

namespace quenlor::publicMethods {

bool writeExcelDocument(const std::filesystem::path& path, const std::vector<std::vector<ExcelCell>>& rows,
                        const std::vector<double>& widths, std::string_view sheetName, std::size_t* cutCells) {
    if (cutCells) *cutCells = 0;
    return writeFileThrough(path, [&](const std::filesystem::path& tmp) {
        // libxlsxwriter takes UTF-8 file names (wide ones on Windows).
        lxw_workbook* wb = workbook_new(reinterpret_cast<const char*>(tmp.u8string().c_str()));
        if (!wb) return false;
        bool ok = true;
        const std::string name(sheetName);
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.c_str());
        if (!ws) ok = false;
        for (std::size_t c = 0; ok && c < widths.size(); ++c)
            if (worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr) !=
                LXW_NO_ERROR)
                ok = false;
        for (std::size_t r = 0; ok && r < rows.size(); ++r) {
            for (std::size_t c = 0; ok && c < rows[r].size(); ++c) {
                const auto row = static_cast<lxw_row_t>(r);
                const auto col = static_cast<lxw_col_t>(c);
                lxw_error err = LXW_NO_ERROR;
                if (const auto* n = std::get_if<long long>(&rows[r][c])) {
                    err = worksheet_write_number(ws, row, col, static_cast<double>(*n), nullptr);
                } else {
                    const auto& value = std::get<std::u32string>(rows[r][c]);
                    if (value.empty()) continue;
                    if (value.size() > INT_MAX_CELL_CHARS && cutCells) ++*cutCells;
                    const std::string utf8 = text::toUtf8(
                        std::u32string_view(value).substr(0, std::min(value.size(), INT_MAX_CELL_CHARS)));
                    err = worksheet_write_string(ws, row, col, utf8.c_str(), nullptr);
                }
                if (err != LXW_NO_ERROR) ok = false;
            }
        }
        // The workbook is closed (and its memory freed) in every case.
        if (workbook_close(wb) != LXW_NO_ERROR) ok = false;
        return ok;
    });
}

} // namespace quenlor::publicMethods

namespace quenlor::linkcapture {

namespace {

std::u32string u32(std::string_view utf8) { return text::fromUtf8(utf8); }

std::u32string number(long long n) { return u32(std::to_string(n)); }

} // namespace

std::u32string linksToText(const std::vector<LinkRow>& rows) {
    static const std::u32string dashes(20, U'\u2014');
    std::u32string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        if (i > 0) out += U'\n';
        out += number(r.index) + U".【" + r.type + U"】\n" + r.link;
        if (!r.code.empty()) out += U"\n提取码：" + r.code;
        if (!r.remarks.empty()) out += U"\n备注：" + r.remarks;
        out += U'\n';
        out += dashes;
    }
    return out;
}

std::vector<std::vector<publicMethods::ExcelCell>> workbookRows(const std::vector<LinkRow>& rows) {
    std::vector<std::vector<publicMethods::ExcelCell>> out;
    out.reserve(rows.size() + 1);
    out.push_back({U"序号", U"链接", U"提取码", U"备注", U"类型"});
    for (const auto& r : rows) out.push_back({r.index, r.link, r.code, r.remarks, r.type});
    return out;
}

bool saveLinksWorkbook(const std::filesystem::path& path, const std::vector<LinkRow>& rows) {
    return saveLinksWorkbook(path, rows, nullptr);
}

bool saveLinksWorkbook(const std::filesystem::path& path, const std::vector<LinkRow>& rows, std::size_t* cutCells) {
    if (cutCells) *cutCells = 0;
    if (rows.empty()) return true;
    return publicMethods::writeExcelDocument(path, workbookRows(rows), {5, 50, 7, 30, 15}, "链接捕获记录", cutCells);
}

std::optional<HtmlTemplate> splitTemplate(std::u32string_view t) {
    const std::u32string open = u32(constant::LIST_STR_HTML_INFOS[5]);
    const std::u32string close = u32(constant::LIST_STR_HTML_INFOS[6]);
    const auto a = t.find(open);
    const auto b = t.find(close);
    if (a == std::u32string_view::npos || b == std::u32string_view::npos || b < a + open.size()) return std::nullopt;
    HtmlTemplate parts;
    parts.head = std::u32string(t.substr(0, a));
    parts.row = std::u32string(t.substr(a + open.size(), b - a - open.size()));
    parts.tail = std::u32string(t.substr(b + close.size()));
    return parts;
}

std::u32string escapeHtml(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        switch (c) {
        case U'&': out += U"&amp;"; break;
        case U'<': out += U"&lt;"; break;
        case U'>': out += U"&gt;"; break;
        case U'"': out += U"&quot;"; break;
        case U'\'': out += U"&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::u32string escapeScriptString(std::u32string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::u32string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        switch (c) {
        case U'\\': out += U"\\\\"; break;
        case U'\n': out += U"\\n"; break;
        case U'\r': out += U"\\r"; break;
        case U'\t': out += U"\\t"; break;
        case 0x2028: out += U"\\u2028"; break;
        case 0x2029: out += U"\\u2029"; break;
        default:
            // Quotes, markup characters and control characters become \xHH, so the string
            // can neither end early nor close the attribute or a script element.
            if (c < 0x20 || c == 0x7F || c == U'\'' || c == U'"' || c == U'<' || c == U'>' || c == U'&') {
                out += U"\\x";
                out += static_cast<char32_t>(hex[(c >> 4) & 0xF]);
                out += static_cast<char32_t>(hex[c & 0xF]);
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::u32string htmlCodePart(std::u32string_view code) {
    if (code.empty()) return {};
    return U"<span class=\"STYLE2\">" + escapeHtml(code) +
           U" <input type=\"button\" value=\"复制\" onClick=\"copyToClip('" + escapeHtml(escapeScriptString(code)) +
           U"')\">";
}

std::u32string fillTemplateRow(std::u32string_view rowTemplate, const LinkRow& row) {
    const std::array<std::u32string, 5> markers = {
        u32(constant::LIST_STR_HTML_INFOS[0]), u32(constant::LIST_STR_HTML_INFOS[1]),
        u32(constant::LIST_STR_HTML_INFOS[2]), u32(constant::LIST_STR_HTML_INFOS[3]),
        u32(constant::LIST_STR_HTML_INFOS[4])};
    const std::array<std::u32string, 5> values = {number(row.index), escapeHtml(row.link), htmlCodePart(row.code),
                                                  escapeHtml(row.remarks), escapeHtml(row.type)};
    std::u32string out;
    out.reserve(rowTemplate.size() + 64);
    std::size_t pos = 0;
    while (pos < rowTemplate.size()) {
        std::size_t best = std::u32string_view::npos;
        std::size_t which = 0;
        for (std::size_t m = 0; m < markers.size(); ++m) {
            const auto at = rowTemplate.find(markers[m], pos);
            if (at < best) {
                best = at;
                which = m;
            }
        }
        if (best == std::u32string_view::npos) {
            out.append(rowTemplate.substr(pos));
            break;
        }
        out.append(rowTemplate.substr(pos, best - pos));
        out += values[which];
        pos = best + markers[which].size();
    }
    return out;
}

std::u32string declareCharset(std::u32string_view head, std::string_view encoding) {
    std::u32string out(head);
    if (encoding.empty()) return out;
    std::u32string lowered(head);
    for (auto& c : lowered)
        if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
    const auto bodyAt = lowered.find(U"<body");
    const auto at = lowered.find(U"charset=");
    if (at == std::u32string::npos || at > bodyAt) return out;
    std::size_t start = at + 8;
    if (start < out.size() && (out[start] == U'"' || out[start] == U'\'')) ++start;
    std::size_t end = start;
    while (end < out.size() && out[end] != U'"' && out[end] != U'\'' && out[end] != U';' && out[end] != U'>' &&
           out[end] != U'/' && !text::isSpace(out[end]))
        ++end;
    if (end == start) return out;
    out.replace(start, end - start, u32(encoding));
    return out;
}

std::optional<std::u32string> buildHtmlPage(std::u32string_view templateText, const std::vector<LinkRow>& rows,
                                            std::string_view encoding) {
    auto parts = splitTemplate(templateText);
    if (!parts) return std::nullopt;
    std::u32string page = declareCharset(parts->head, encoding);
    for (const auto& r : rows) {
        page += U'\n';
        page += fillTemplateRow(parts->row, r);
    }
    page += parts->tail;
    return page;
}

namespace {

// A kept copy's name split into stem ("record"), stamp, number (1 without one) and extension.
struct KeptName {
    std::string stamp;
    int number = 1;
};

std::optional<KeptName> parseKept(const std::string& name, const std::string& stem, const std::string& ext) {
    // stem "-" 8 digits "-" 6 digits ["-" digits] ext
    const std::string head = stem + "-";
    if (name.size() < head.size() + 15 + ext.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
        return std::nullopt;
    const std::string middle = name.substr(head.size(), name.size() - head.size() - ext.size());
    auto digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (middle.size() < 15 || middle[8] != '-' || !digits(middle.substr(0, 8)) || !digits(middle.substr(9, 6)))
        return std::nullopt;
    KeptName k;
    k.stamp = middle.substr(0, 15);
    if (middle.size() > 15) {
        if (middle[15] != '-' || !digits(middle.substr(16)) || middle.size() > 20) return std::nullopt;
        k.number = std::stoi(middle.substr(16));
    }
    return k;
}

bool sameContent(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    if (std::filesystem::file_size(a, ec) != std::filesystem::file_size(b, ec) || ec) return false;
    try {
        return publicMethods::readFileBytes(a) == publicMethods::readFileBytes(b);
    } catch (const std::exception&) {
        return false;
    }
}

std::string fileName(const std::filesystem::path& p) { return p.filename().string(); }

} // namespace

std::vector<std::filesystem::path> keptRecords(const std::filesystem::path& file) {
    const std::string stem = file.stem().string();
    const std::string ext = file.extension().string();
    std::vector<std::pair<std::pair<std::string, int>, std::filesystem::path>> found;
    std::error_code ec;
    auto folder = file.parent_path();
    if (folder.empty()) folder = ".";
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (!it->is_regular_file(e2)) continue;
        if (auto k = parseKept(fileName(it->path()), stem, ext)) found.push_back({{k->stamp, k->number}, it->path()});
    }
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

std::filesystem::path keepEarlierRecord(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return {};
    const std::string stamp = publicMethods::modificationStamp(file);
    if (stamp.empty()) return {};
    const std::string stem = file.stem().string();
    const std::string ext = file.extension().string();
    std::filesystem::path kept;
    for (int n = 1; n <= 99 && kept.empty(); ++n) {
        const auto candidate = file.parent_path() /
                               (stem + "-" + stamp + (n > 1 ? "-" + std::to_string(n) : std::string()) + ext);
        if (std::filesystem::exists(candidate, ec)) {
            // Kept already (a run that ended before it wrote its own record).
            if (sameContent(file, candidate)) return candidate;
            continue;
        }
        if (publicMethods::keepCopy(file, candidate))
            kept = candidate;
        else if (!std::filesystem::exists(candidate, ec))
            break;
    }
    if (kept.empty()) {
        diagnostics::Line() << "keepEarlierRecord: " << publicMethods::displayPath(file) << " could not be kept";
        return {};
    }
    auto all = keptRecords(file);
    for (std::size_t i = 0; i + INT_KEPT_RECORDS < all.size(); ++i) std::filesystem::remove(all[i], ec);
    return kept;
}

namespace {

// A text given whole as a record's source.
class WholeText : public publicMethods::RecordSource {
public:
    explicit WholeText(const std::u32string& text) : text_(text) {}
    std::size_t end() const override { return text_.size(); }
    std::u32string textFrom(std::size_t position) const override { return text_.substr(position); }

private:
    const std::u32string& text_;
};

} // namespace

AutoSaver::AutoSaver(std::filesystem::path folder)
    : folder_(std::move(folder)), record_(folder_ / std::string(constant::STR_AUTO_SAVE_TEXT_FILE)),
      repaired_(publicMethods::TextRecord::repair(record_.file())) {}

bool AutoSaver::keepOnce(const std::filesystem::path& file, bool& kept, AutoSaveReport& report) {
    if (kept) return true;
    std::error_code ec;
    const bool earlier = std::filesystem::exists(file, ec);
    report.keptCopy = keepEarlierRecord(file);
    if (earlier && report.keptCopy.empty()) {
        report.written = false;
        report.notKept = true;
        return false;
    }
    kept = true;
    return true;
}

AutoSaveReport AutoSaver::saveText(const publicMethods::RecordSource& text, std::size_t changedFrom,
                                   const std::string& encoding) {
    AutoSaveReport report;
    report.file = record_.file();
    if (text.end() == 0) return report;
    if (!keepOnce(report.file, textKept_, report)) return report;
    std::u32string replaced;
    report.written = record_.save(text, changedFrom, encoding, replaced);
    if (!report.written) report.error = publicMethods::lastWriteError();
    if (report.written && !replaced.empty() && !toldReplaced_) {
        toldReplaced_ = true;
        report.replaced = std::move(replaced);
    }
    return report;
}

AutoSaveReport AutoSaver::saveText(const std::u32string& text, const std::string& encoding) {
    return saveText(WholeText(text), 0, encoding);
}

AutoSaveReport AutoSaver::saveEmptyText() {
    AutoSaveReport report;
    report.file = record_.file();
    if (!record_.written()) return report;
    report.written = record_.saveEmpty();
    if (!report.written) report.error = publicMethods::lastWriteError();
    return report;
}

AutoSaveReport AutoSaver::saveLinks(const std::vector<LinkRow>& rows) {
    AutoSaveReport report;
    report.file = folder_ / std::string(constant::STR_AUTO_SAVE_EXCEL_FILE);
    if (rows.empty()) return report;
    if (!keepOnce(report.file, linksKept_, report)) return report;
    std::size_t cut = 0;
    report.written = saveLinksWorkbook(report.file, rows, &cut);
    if (!report.written) report.error = publicMethods::lastWriteError();
    if (report.written && cut > 0 && !toldCut_) {
        toldCut_ = true;
        report.cutCells = cut;
    }
    return report;
}

AutoSaveReport AutoSaver::save(int model, const std::u32string& text, const std::vector<LinkRow>& rows,
                               const std::string& encoding) {
    return model == 1 ? saveText(text, encoding) : saveLinks(rows);
}

} // namespace quenlor::linkcapture
