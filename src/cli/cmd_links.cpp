// links: link capture of one text as the link tab does it; dedup: what de-duplication keeps.
#include "cli/cliutil.h"
#include "cli/commands.h"

#include "linkcapture/capture.h"
#include "linkcapture/tablealgo.h"
#include "base/markup.h"
#include "base/strings.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quenlor::cli {

namespace {

const std::vector<std::string> kFields = {"index", "link", "code", "remarks", "type"};

std::string printRows(const std::vector<linkcapture::LinkRow>& rows, bool json) {
    std::vector<std::vector<std::u32string>> fields;
    fields.reserve(rows.size());
    for (const auto& r : rows)
        fields.push_back({text::fromUtf8(std::to_string(r.index)), r.link, r.code, r.remarks, r.type});
    if (json) return jsonRecords(kFields, fields);
    std::string out;
    for (const auto& f : fields) out += recordLine(f);
    return out;
}

// One field as recordLine writes it (UTF-8, backslash, TAB, LF and CR escaped), appended.
void appendField(std::string& out, std::u32string_view f) {
    for (char32_t c : f) {
        switch (c) {
        case U'\\': out += "\\\\"; continue;
        case U'\t': out += "\\t"; continue;
        case U'\n': out += "\\n"; continue;
        case U'\r': out += "\\r"; continue;
        default: break;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
        char b[4];
        int n;
        if (c < 0x800) {
            b[0] = static_cast<char>(0xC0 | (c >> 6));
            n = 2;
        } else if (c < 0x10000) {
            b[0] = static_cast<char>(0xE0 | (c >> 12));
            b[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            n = 3;
        } else {
            b[0] = static_cast<char>(0xF0 | (c >> 18));
            b[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            b[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            n = 4;
        }
        b[n - 1] = static_cast<char>(0x80 | (c & 0x3F));
        out.append(b, static_cast<std::size_t>(n));
    }
}

// A record field as read is plain when printing its decoded text writes it back unchanged:
// valid UTF-8 without a backslash or CR (TAB and LF never occur inside a field).
bool plainField(std::string_view f) {
    return f.find('\\') == std::string_view::npos && f.find('\r') == std::string_view::npos && text::isValidUtf8(f);
}

// The text of a record field as read (escapes undone, UTF-8 decoded), into out.
void decodeField(std::string_view f, std::u32string& out) {
    if (f.find('\\') == std::string_view::npos)
        text::assignFromUtf8(out, f);
    else
        text::assignFromUtf8(out, text::unescapeField(f));
}

// The length in code points of a record field's text; scratch is working space.
std::size_t fieldLength(std::string_view f, std::u32string& scratch) {
    if (plainField(f))
        return static_cast<std::size_t>(
            std::count_if(f.begin(), f.end(), [](char b) { return (static_cast<unsigned char>(b) & 0xC0) != 0x80; }));
    decodeField(f, scratch);
    return scratch.size();
}

// A UTF-8 field as appendField writes its text (valid UTF-8 comes out as it is, escapes aside).
void appendUtf8Field(std::string& out, std::string_view f) {
    const auto special = [](char c) { return c == '\\' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t from = 0;
    for (std::size_t at = 0; at < f.size(); ++at) {
        const char c = f[at];
        if (!special(c)) continue;
        out.append(f.substr(from, at - from));
        out += c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\r";
        from = at + 1;
    }
    out.append(f.substr(from));
}

// The input held in memory (standard input, or a file that is not a regular one).
class MemorySource : public linkcapture::ByteSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t size() const override { return bytes_.size(); }
    bool read(std::size_t at, std::size_t n, char* out) const override {
        if (at > bytes_.size() || n > bytes_.size() - at) return false;
        std::memcpy(out, bytes_.data() + at, n);
        return true;
    }

private:
    std::string bytes_;
};

#ifndef _WIN32
// A regular file, read where it lies piece by piece (never held whole).
class FileSource : public linkcapture::ByteSource {
public:
    FileSource(int fd, std::size_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::size_t size() const override { return size_; }
    bool read(std::size_t at, std::size_t n, char* out) const override {
        while (n > 0) {
            const ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            out += got;
            at += static_cast<std::size_t>(got);
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int fd_;
    std::size_t size_;
};
#endif

// The input (FILE, or standard input for none or "-") as a source of bytes.
std::unique_ptr<linkcapture::ByteSource> openSource(const std::optional<std::string>& file) {
#ifndef _WIN32
    if (file && *file != "-") {
        const int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw failure("cannot read " + *file);
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            return std::make_unique<FileSource>(fd, static_cast<std::size_t>(st.st_size));
        ::close(fd);
    }
#endif
    return std::make_unique<MemorySource>(readInput(file));
}

std::int64_t ruleId(const std::string& s) {
    try {
        std::size_t used = 0;
        long long v = std::stoll(s, &used);
        if (used == s.size() && v > 0) return v;
    } catch (const std::exception&) {
    }
    throw usageError("--rule takes a rule id (a positive whole number), not '" + s + "'");
}

} // namespace

int cmdLinks(const Args& args) {
    if (helpRequested(args, "Usage: quenlor-cli links [rule options] [--html] [--json] [FILE]\n"
                            "       quenlor-cli links --db FILE --rule ID [--rule ID ...] [--html] [--json] [FILE]\n"
                            "Link capture of one text (FILE or standard input) as the link tab does it: the\n"
                            "white space at the start of every line is removed, then the rule is applied.\n"
                            "--html: the text is the markup of formatted text (as with 支持格式文本): links end\n"
                            "  at their quotes, references are decoded, codes are read through the tags.\n"
                            "Rule options: --expr E (required; '*' matches a run of non-blank characters)\n"
                            "  --domain D  --code KEYWORDS  --password KEYWORDS  --code-at 0..2\n"
                            "  --password-at 0..2 (0 自动, 1 链接前, 2 链接后)  --remarks 0..7 (7: 名称)\n"
                            "  --name NAME"
                            "  (default name 自定义). With --db, the stored rules of system.db FILE with those\n"
                            "ids are applied and their records merged in text order (ids without a rule are\n"
                            "skipped). Prints index, link, code, remarks and type, one record a line.\n"
                            "Exit 2 for bad usage or an empty expression, 1 when an expression does not\n"
                            "compile or the database cannot be read.\n"))
        return 0;
    ArgParser p(args, {"json", "html"},
                {"expr", "domain", "code", "password", "code-at", "password-at", "remarks", "name", "db", "rule"});
    if (p.positional().size() > 1) throw usageError("expected at most one FILE");
    std::optional<std::string> file;
    if (!p.positional().empty()) file = p.positional()[0];

    linkcapture::RuleChoice choice;
    if (auto db = p.value("db")) {
        if (p.value("expr")) throw usageError("--expr and --db exclude each other");
        const auto ids = p.values("rule");
        if (ids.empty()) throw usageError("--db needs at least one --rule ID");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(pathArg(*db), ec)) throw usageError("no database file " + *db);
        std::vector<std::int64_t> list;
        for (const auto& s : ids) list.push_back(ruleId(s));
        choice = linkcapture::RuleChoice::stored(std::move(list), std::filesystem::absolute(pathArg(*db)));
    } else {
        auto expr = p.value("expr");
        if (!expr || expr->empty()) throw usageError("--expr is required and must not be empty");
        linkcapture::LinkRule r;
        r.expression = text::fromUtf8(*expr);
        r.domain = text::fromUtf8(p.value("domain").value_or(""));
        r.extraction = text::fromUtf8(p.value("code").value_or(""));
        r.password = text::fromUtf8(p.value("password").value_or(""));
        r.excLocat = static_cast<int>(p.intValue("code-at", 0, 2).value_or(0));
        r.pwLocat = static_cast<int>(p.intValue("password-at", 0, 2).value_or(0));
        r.remarks = static_cast<int>(p.intValue("remarks", 0, 7).value_or(0));
        r.name = text::fromUtf8(p.value("name").value_or("自定义"));
        choice = linkcapture::RuleChoice::one(std::move(r));
    }

    linkcapture::CaptureOptions options;
    options.formatted = p.has("html");
    // The capture reads the input itself (in pieces where it lies, when the rule allows);
    // the records are written as they are handed over, except for JSON.
    const std::unique_ptr<linkcapture::ByteSource> source = openSource(file);
    const auto format = [](std::string& out, const linkcapture::PieceRecord& r) {
        out += std::to_string(r.index);
        for (std::string_view f : {r.link, r.code, r.remarks, r.type}) {
            out.push_back('\t');
            appendUtf8Field(out, f);
        }
        out.push_back('\n');
    };
    const auto emit = [](std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); };
    const linkcapture::RecordWriter writer{format, emit};
    linkcapture::LinkCapture result = linkcapture::captureLinks(*source, choice, options,
                                                                p.has("json") ? nullptr : &writer);
    if (result.failure == linkcapture::CaptureFailure::Unreadable)
        throw failure("cannot read " + (!file || *file == "-" ? std::string("standard input") : *file));
    if (result.failure == linkcapture::CaptureFailure::OverBudget ||
        result.failure == linkcapture::CaptureFailure::OverLimit ||
        result.failure == linkcapture::CaptureFailure::TooLarge)
        throw failure(text::toUtf8(markup::stripMarkers(result.message)));
    if (result.failed())
        throw failure("the expression of rule '" + text::toUtf8(result.failedRule) + "' does not compile");
    if (!p.has("json")) {
        std::fflush(stdout);
        return 0;
    }
    std::vector<linkcapture::LinkRecord>& records = result.records;
    std::vector<linkcapture::LinkRow> rows;
    rows.reserve(records.size());
    long long k = 0;
    for (auto& r : records)
        rows.push_back({++k, std::move(r.link), std::move(r.code), std::move(r.remarks), std::move(r.type)});
    writeOutput(printRows(rows, true));
    return 0;
}

int cmdDedup(const Args& args) {
    if (helpRequested(args, "Usage: quenlor-cli dedup [--json] [FILE]\n"
                            "Reads link records (TSV: index, link, code, remarks, type, as printed by 'links')\n"
                            "from FILE or standard input and prints the records that de-duplication keeps, in\n"
                            "their order and renumbered as the link table is: of the records with one link\n"
                            "(exact comparison) the one with the longest code, then the longest remarks, then\n"
                            "the last one remains. Exit 2 for a malformed record.\n"))
        return 0;
    ArgParser p(args, {"json", "html"}, {});
    if (p.positional().size() > 1) throw usageError("expected at most one FILE");
    std::optional<std::string> file;
    if (!p.positional().empty()) file = p.positional()[0];
    const std::string input = readInput(file);
    // The fields stay as read (views into the input). A link is compared as its UTF-8: a
    // plain one as read, any other written out anew into one buffer (placed once it is full).
    // The lengths of plain fields are counted in place.
    std::vector<std::array<std::string_view, 4>> records; // link, code, remarks, type
    std::vector<linkcapture::BasicDedupKey<char>> keys;
    const std::size_t lines = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) + 1;
    records.reserve(lines);
    keys.reserve(lines);
    std::string rewritten;
    std::vector<std::pair<std::size_t, std::size_t>> placed; // row, start in rewritten
    std::u32string decoded;
    forEachRecord(input, 5, [&](const std::vector<std::string_view>& f) {
        std::string_view link = f[1];
        if (!plainField(link)) {
            placed.emplace_back(keys.size(), rewritten.size());
            decodeField(link, decoded);
            const std::size_t at = rewritten.size();
            text::appendUtf8(rewritten, decoded);
            link = std::string_view(rewritten).substr(at); // its length; the start is placed below
        }
        records.push_back({f[1], f[2], f[3], f[4]});
        keys.push_back({link, fieldLength(f[2], decoded), fieldLength(f[3], decoded)});
    });
    for (const auto& [row, at] : placed) keys[row].link = std::string_view(rewritten).substr(at, keys[row].link.size());
    const std::vector<std::size_t> kept = linkcapture::cleanRepeat(keys);

    if (p.has("json")) {
        std::vector<linkcapture::LinkRow> rows;
        rows.reserve(kept.size());
        for (std::size_t i : kept) {
            linkcapture::LinkRow& row = rows.emplace_back();
            std::u32string* to[] = {&row.link, &row.code, &row.remarks, &row.type};
            for (std::size_t k = 0; k < 4; ++k) decodeField(records[i][k], *to[k]);
        }
        linkcapture::updateItemIndex(rows);
        writeOutput(printRows(rows, true));
        return 0;
    }
    // As printRows prints the decoded records; a plain field is written back as it came.
    std::string out;
    out.reserve(input.size() + kept.size() * 8);
    long long k = 0;
    for (std::size_t i : kept) {
        out += std::to_string(++k);
        for (std::string_view f : records[i]) {
            out.push_back('\t');
            if (plainField(f)) {
                out.append(f);
            } else {
                decodeField(f, decoded);
                appendField(out, decoded);
            }
        }
        out.push_back('\n');
    }
    writeOutput(out);
    return 0;
}

} // namespace quenlor::cli
