#include "linkcapture/ruledb.h"

#include "settings/database.h"
#include "base/strings.h"

#include <iostream>
#include <set>

namespace quenlor::linkcapture {

namespace pm = publicMethods;

namespace {

constexpr std::string_view kRuleColumns =
    "SELECT id, name, expression, domain, extraction, password, excLocat, pwLocat, remarks, note FROM screen";

int intCell(const pm::DbValue& v) {
    auto i = pm::cellInt(v);
    if (!i || *i < -1000000 || *i > 1000000) return 0;
    return static_cast<int>(*i);
}

std::u32string textCell(const pm::DbValue& v) { return text::fromUtf8(pm::cellText(v)); }

StoredRule ruleOf(const pm::DbRow& row) {
    StoredRule s;
    s.rule.name = textCell(row[1]);
    s.rule.expression = textCell(row[2]);
    s.rule.domain = textCell(row[3]);
    s.rule.extraction = textCell(row[4]);
    s.rule.password = textCell(row[5]);
    s.rule.excLocat = intCell(row[6]);
    s.rule.pwLocat = intCell(row[7]);
    s.rule.remarks = intCell(row[8]);
    s.note = textCell(row[9]);
    return s;
}

} // namespace

std::vector<RuleEntry> listRules(std::string_view dbFile) {
    std::vector<RuleEntry> out;
    try {
        auto rows = pm::getDatabFromSQL(
            "SELECT id, name FROM screen ORDER BY (sort IS NOT NULL AND sort <> ''), sort, id", {}, dbFile);
        for (const auto& r : rows) {
            auto id = pm::cellInt(r[0]);
            if (!id) continue;
            out.push_back({*id, textCell(r[1])});
        }
    } catch (const std::exception& e) {
        std::cout << "listRules: " << e.what() << std::endl;
        out.clear();
    }
    return out;
}

std::optional<StoredRule> readRule(std::int64_t id, std::string_view dbFile) {
    try {
        auto rows = pm::getDatabFromSQL(std::string(kRuleColumns) + " WHERE id = ?", {id}, dbFile);
        if (rows.empty()) return std::nullopt;
        return ruleOf(rows.front());
    } catch (const std::exception& e) {
        std::cout << "readRule: " << e.what() << std::endl;
        return std::nullopt;
    }
}

std::vector<LinkRule> readRules(const std::vector<std::int64_t>& ids, std::string_view dbFile) {
    std::vector<LinkRule> out;
    std::set<std::int64_t> unique(ids.begin(), ids.end());
    std::vector<std::int64_t> list(unique.begin(), unique.end());
    constexpr std::size_t kChunk = 400;
    try {
        for (std::size_t from = 0; from < list.size(); from += kChunk) {
            std::string sql = std::string(kRuleColumns) + " WHERE id IN (";
            std::vector<pm::DbValue> values;
            for (std::size_t i = from; i < list.size() && i < from + kChunk; ++i) {
                sql += values.empty() ? "?" : ",?";
                values.emplace_back(list[i]);
            }
            sql += ") ORDER BY id";
            for (const auto& row : pm::getDatabFromSQL(sql, values, dbFile)) out.push_back(ruleOf(row).rule);
        }
    } catch (const std::exception& e) {
        std::cout << "readRules: " << e.what() << std::endl;
    }
    return out;
}

} // namespace quenlor::linkcapture
