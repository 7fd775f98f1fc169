#pragma once
// How long the rule fields may be. A field takes what the database and quenlor-cli take:
// a stored value is read up to INT_MAX_STORED_VALUE_BYTES of UTF-8, one command-line
// argument holds 128 KB on Linux; a field holds up to INT_MAX_FIELD_CHARS characters, so
// a paste of any of those is never cut (QLineEdit's own bound, 32,767, cut a valid
// 40,028-character expression). What a field holds beyond what the database can give back
// is refused by the editor with a message; a stored value too long to be read says so on
// the status line instead of showing as an empty field.
#include <QString>
#include <cstdint>
#include <filesystem>
#include <vector>

class QLineEdit;

namespace quenlor {

inline constexpr int INT_MAX_FIELD_CHARS = 1 << 20;

// Lets the entry hold INT_MAX_FIELD_CHARS characters.
void allowLongText(QLineEdit* entry);

// A text field of a stored rule that was too long to be read.
struct OversizedField {
    QString column;     // its column in the screen table ("expression", ...)
    QString label;      // its name in the messages ("表达式", ...)
    std::int64_t bytes; // its size in bytes of UTF-8
};
// The text fields of the rule with this id that are longer than a read takes; empty when
// there are none or the database cannot be read.
std::vector<OversizedField> oversizedFields(const std::filesystem::path& db, std::int64_t id);
// "筛选规则“@2名称@2”的@1表达式@1有@21024KB@2，超过了可以读取的@264KB@2，未能显示！"
QString oversizedMessage(const QString& rule, const std::vector<OversizedField>& fields);
// Whether a field's text can be stored and read back (its UTF-8 within the bound).
bool fitsTheDatabase(const QString& text);
// "@1说明@1有@2100KB@2，超过了可以保存的@264KB@2，请缩短后再保存！"
QString tooLongToStore(const QString& label, const QString& text);

} // namespace quenlor
