#include "base/records.h"

#include "base/strings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace quenlor::records {

namespace {

template <class Char> constexpr bool special(Char c) { return c == '\\' || c == '\t' || c == '\n' || c == '\r'; }

const char* escapeOf(char32_t c) { return c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\r"; }

} // namespace

void appendField(std::string& out, std::u32string_view text) {
    std::size_t from = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!special(text[at])) continue;
        text::appendUtf8(out, text.substr(from, at - from));
        out += escapeOf(text[at]);
        from = at + 1;
    }
    text::appendUtf8(out, text.substr(from));
}

void appendField(std::string& out, std::string_view utf8) {
    std::size_t from = 0;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        if (!special(utf8[at])) continue;
        out.append(utf8.substr(from, at - from));
        out += escapeOf(static_cast<unsigned char>(utf8[at]));
        from = at + 1;
    }
    out.append(utf8.substr(from));
}

std::string line(const std::vector<std::u32string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += '\t';
        appendField(out, fields[i]);
    }
    out += '\n';
    return out;
}

namespace {
template <class Field>
void appendNumberedFields(std::string& out, long long index, std::initializer_list<Field> fields) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    out.append(digits, end);
    for (const Field& f : fields) {
        out.push_back('\t');
        appendField(out, f);
    }
    out.push_back('\n');
}
} // namespace

void appendNumbered(std::string& out, long long index, std::initializer_list<std::u32string_view> fields) {
    appendNumberedFields(out, index, fields);
}

void appendNumbered(std::string& out, long long index, std::initializer_list<std::string_view> utf8Fields) {
    appendNumberedFields(out, index, utf8Fields);
}

std::string escape(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    appendField(out, utf8);
    return out;
}

std::string unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char n = s[++i];
        switch (n) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: out += '\\'; out += n;
        }
    }
    return out;
}

bool isPlain(std::string_view f) {
    return f.find('\\') == std::string_view::npos && f.find('\r') == std::string_view::npos && text::isValidUtf8(f);
}

void decodeField(std::string_view f, std::u32string& out) {
    if (f.find('\\') == std::string_view::npos)
        text::assignFromUtf8(out, f);
    else
        text::assignFromUtf8(out, unescape(f));
}

std::size_t fieldLength(std::string_view f, std::u32string& scratch) {
    if (isPlain(f))
        return static_cast<std::size_t>(
            std::count_if(f.begin(), f.end(), [](char b) { return (static_cast<unsigned char>(b) & 0xC0) != 0x80; }));
    decodeField(f, scratch);
    return scratch.size();
}

void appendNormalized(std::string& out, std::string_view field, std::u32string& scratch) {
    if (isPlain(field)) {
        out.append(field);
        return;
    }
    decodeField(field, scratch);
    appendField(out, scratch);
}

std::vector<std::vector<std::u32string>> parse(std::string_view input, std::size_t fieldCount) {
    std::vector<std::vector<std::u32string>> rows;
    forEachRecord(input, fieldCount, [&](const std::vector<std::string_view>& fields) {
        auto& row = rows.emplace_back(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) decodeField(fields[i], row[i]);
    });
    return rows;
}

std::optional<long long> parseIndex(std::u32string_view field) {
    const std::string s = text::toUtf8(field);
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string jsonString(std::u32string_view s) {
    std::string out = "\"";
    std::size_t from = 0;
    const auto flush = [&](std::size_t at) { text::appendUtf8(out, s.substr(from, at - from)); };
    for (std::size_t at = 0; at < s.size(); ++at) {
        const char32_t c = s[at];
        if (c >= 0x20 && c != U'"' && c != U'\\') continue;
        flush(at);
        from = at + 1;
        switch (c) {
        case U'"': out += "\\\""; break;
        case U'\\': out += "\\\\"; break;
        case U'\n': out += "\\n"; break;
        case U'\r': out += "\\r"; break;
        case U'\t': out += "\\t"; break;
        default: {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out += buf;
        }
        }
    }
    flush(s.size());
    return out + "\"";
}

std::string json(const std::vector<std::string>& names, const std::vector<std::vector<std::u32string>>& rows) {
    std::string out = "[";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += r ? ",\n {" : "\n {";
        for (std::size_t f = 0; f < names.size() && f < rows[r].size(); ++f) {
            if (f) out += ", ";
            out += jsonString(text::fromUtf8(names[f])) + ": " + jsonString(rows[r][f]);
        }
        out += "}";
    }
    out += rows.empty() ? "]\n" : "\n]\n";
    return out;
}

} // namespace quenlor::records
