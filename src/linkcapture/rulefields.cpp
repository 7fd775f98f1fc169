#include "linkcapture/rulefields.h"
#include "base/diagnostics.h"

#include "settings/database.h"

#include <QLineEdit>

#include <iostream>

namespace quenlor {

namespace {

namespace pm = publicMethods;

// The rule's text columns with their names in the messages.
const std::vector<std::pair<const char*, const char*>> kTextColumns = {
    {"name", "名称"},   {"expression", "表达式"}, {"extraction", "提取码关键字"}, {"password", "解压密码关键字"},
    {"domain", "域名"}, {"note", "说明"}};

QString kilobytes(std::int64_t bytes) { return QStringLiteral("%1KB").arg((bytes + 1023) / 1024); }

} // namespace

void allowLongText(QLineEdit* entry) { entry->setMaxLength(INT_MAX_FIELD_CHARS); }

std::vector<OversizedField> oversizedFields(const std::filesystem::path& db, std::int64_t id) {
    std::vector<OversizedField> out;
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < kTextColumns.size(); ++i)
        sql += std::string(i ? ", " : "") + "length(CAST(" + kTextColumns[i].first + " AS BLOB))";
    sql += " FROM screen WHERE id = ?";
    try {
        const auto rows = pm::getDatabFromSQL(db, sql, {id});
        if (rows.empty()) return out;
        for (std::size_t i = 0; i < kTextColumns.size(); ++i) {
            const auto bytes = pm::cellInt(rows[0][i]);
            if (bytes && static_cast<std::size_t>(*bytes) > pm::INT_MAX_STORED_VALUE_BYTES)
                out.push_back(
                    {QString::fromLatin1(kTextColumns[i].first), QString::fromUtf8(kTextColumns[i].second), *bytes});
        }
    } catch (const std::exception& e) {
        diagnostics::Line() << "oversizedFields: " << e.what();
    }
    return out;
}

QString oversizedMessage(const QString& rule, const std::vector<OversizedField>& fields) {
    QString which;
    for (const auto& f : fields) {
        if (!which.isEmpty()) which += QStringLiteral("、");
        which += QStringLiteral("@1%1@1有@2%2@2").arg(f.label, kilobytes(f.bytes));
    }
    return QStringLiteral("筛选规则“@2%1@2”的%2，超过了可以读取的@2%3@2，未能显示！")
        .arg(rule, which, kilobytes(pm::INT_MAX_STORED_VALUE_BYTES));
}

bool fitsTheDatabase(const QString& text) {
    // A UTF-16 unit makes at most 3 bytes of UTF-8: a short text fits without counting.
    if (text.size() * 3 <= static_cast<qsizetype>(pm::INT_MAX_STORED_VALUE_BYTES)) return true;
    return static_cast<std::size_t>(text.toUtf8().size()) <= pm::INT_MAX_STORED_VALUE_BYTES;
}

QString tooLongToStore(const QString& label, const QString& text) {
    return QStringLiteral("%1有%2，超过了可以保存的%3，请缩短后再保存！")
        .arg(label, kilobytes(text.toUtf8().size()), kilobytes(pm::INT_MAX_STORED_VALUE_BYTES));
}

} // namespace quenlor
