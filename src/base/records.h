#pragma once
// The text form of records, as quenlor-cli prints and reads them: one record a line (LF),
// fields separated by TAB, and inside a field backslash, TAB, LF and CR written as \\, \t,
// \n and \r; or, with --json, an array of objects. Link records have the fields index,
// link, code, remarks and type.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenlor::records {

inline constexpr std::array<const char*, 5> LINK_FIELDS = {"index", "link", "code", "remarks", "type"};

// Writing. A field is appended escaped, from its text or from its UTF-8 bytes as they are.
void appendField(std::string& out, std::u32string_view text);
void appendField(std::string& out, std::string_view utf8);
// One record line: the fields escaped and joined by TAB, then LF.
std::string line(const std::vector<std::u32string>& fields);
// A numbered record (a link record: index, then link, code, remarks, type), with its LF.
void appendNumbered(std::string& out, long long index, std::initializer_list<std::u32string_view> fields);
void appendNumbered(std::string& out, long long index, std::initializer_list<std::string_view> utf8Fields);

// The escapes alone, both ways. An unknown escape (a backslash before another character, or
// at the end) is kept as written.
std::string escape(std::string_view utf8);
std::string unescape(std::string_view field);

// A field as read. Plain: printing its text writes it back unchanged (valid UTF-8 without
// a backslash or CR; TAB and LF never occur inside a field).
bool isPlain(std::string_view field);
// Its text (escapes undone, UTF-8 decoded, invalid sequences replaced), into out.
void decodeField(std::string_view field, std::u32string& out);
// Its length in characters; scratch is working space.
std::size_t fieldLength(std::string_view field, std::u32string& scratch);
// The field as appendField writes its text: a plain one as it is, any other decoded and
// written anew (scratch is working space).
void appendNormalized(std::string& out, std::string_view field, std::u32string& scratch);

// Reading. A line with another number of fields than expected.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The fields of every record line, as written (still escaped) as views into input. Lines
// end in LF (a CR before it is dropped); empty lines are skipped. Throws Malformed.
template <class Take> void forEachRecord(std::string_view input, std::size_t fieldCount, Take&& take);
// Every record, its fields decoded. Throws Malformed.
std::vector<std::vector<std::u32string>> parse(std::string_view input, std::size_t fieldCount);
// The index field of a link record as a number: an optional minus and decimal digits.
std::optional<long long> parseIndex(std::u32string_view field);

// JSON: a string, and records as an array of objects with the given field names.
std::string jsonString(std::u32string_view text);
std::string json(const std::vector<std::string>& names, const std::vector<std::vector<std::u32string>>& rows);

template <class Take> void forEachRecord(std::string_view input, std::size_t fieldCount, Take&& take) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0, lineNo = 0;
    while (pos < input.size()) {
        const std::size_t nl = input.find('\n', pos);
        std::string_view line = input.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? input.size() : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        fields.clear();
        for (std::size_t s = 0;;) {
            const std::size_t t = line.find('\t', s);
            fields.push_back(line.substr(s, t == std::string_view::npos ? t : t - s));
            if (t == std::string_view::npos) break;
            s = t + 1;
        }
        if (fields.size() != fieldCount)
            throw Malformed("line " + std::to_string(lineNo) + ": expected " + std::to_string(fieldCount) +
                            " fields, found " + std::to_string(fields.size()));
        take(std::as_const(fields));
    }
}

} // namespace quenlor::records
