#include "linkcapture/ruledb.h"

#include "settings/database.h"
#include "base/strings.h"
#include "base/diagnostics.h"

#include <map>
#include <set>

namespace quenlor::linkcapture {

namespace pm = publicMethods;

namespace {

// The columns of a rule, as ruleOf reads them after the id.
const std::vector<std::string_view> kRuleColumns = {"name",     "expression", "domain",  "extraction", "password",
                                                    "excLocat", "pwLocat",    "remarks", "note"};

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

// Rows of the rule table, id first, with every value longer than the bound left out
// (empty) and named on the diagnostic output.
std::vector<pm::DbRow> boundedRuleRows(const std::filesystem::path& db, const char* caller,
                                       const std::vector<std::string_view>& columns, std::string_view where,
                                       const std::vector<pm::DbValue>& values) {
    pm::DbConnection conn(db);
    std::vector<pm::OversizedValue> oversized;
    auto rows = conn.boundedRows(constant::STR_SCREEN_TABLE, columns, where, values, pm::INT_MAX_STORED_VALUE_BYTES,
                                 &oversized);
    for (const auto& o : oversized)
        diagnostics::Line() << caller << ": rule " << o.id << ": the " << o.column << " holds "
                            << (o.bytes >= 0 ? std::to_string(o.bytes) : std::string("more than")) << " bytes (at most "
                            << pm::INT_MAX_STORED_VALUE_BYTES << " are read); ignored";
    return rows;
}

} // namespace

std::vector<RuleEntry> listRules(const std::filesystem::path& db) {
    std::vector<RuleEntry> out;
    try {
        // The order first (ids alone), then the names, each read only within the bound.
        auto order = pm::getDatabFromSQL(
            db, "SELECT id FROM screen ORDER BY (sort IS NOT NULL AND sort <> ''), sort, id", {});
        std::map<std::int64_t, std::u32string> names;
        for (const auto& r : boundedRuleRows(db, "listRules", {"name"}, {}, {}))
            if (auto id = pm::cellInt(r[0])) names[*id] = textCell(r[1]);
        for (const auto& r : order) {
            auto id = pm::cellInt(r[0]);
            if (!id) continue;
            auto it = names.find(*id);
            if (it != names.end()) out.push_back({*id, it->second});
        }
    } catch (const std::exception& e) {
        diagnostics::Line() << "listRules: " << e.what();
        out.clear();
    }
    return out;
}

std::optional<StoredRule> readRule(const std::filesystem::path& db, std::int64_t id) {
    try {
        auto rows = boundedRuleRows(db, "readRule", kRuleColumns, "id = ?", {id});
        if (rows.empty()) return std::nullopt;
        return ruleOf(rows.front());
    } catch (const std::exception& e) {
        diagnostics::Line() << "readRule: " << e.what();
        return std::nullopt;
    }
}

std::vector<LinkRule> readRules(const std::filesystem::path& db, const std::vector<std::int64_t>& ids,
                                std::string* error) {
    std::vector<LinkRule> out;
    std::set<std::int64_t> unique(ids.begin(), ids.end());
    std::vector<std::int64_t> list(unique.begin(), unique.end());
    constexpr std::size_t kChunk = 400;
    try {
        for (std::size_t from = 0; from < list.size(); from += kChunk) {
            std::string where = "id IN (";
            std::vector<pm::DbValue> values;
            for (std::size_t i = from; i < list.size() && i < from + kChunk; ++i) {
                where += values.empty() ? "?" : ",?";
                values.emplace_back(list[i]);
            }
            where += ")";
            for (const auto& row : boundedRuleRows(db, "readRules", kRuleColumns, where, values))
                out.push_back(ruleOf(row).rule);
        }
    } catch (const std::exception& e) {
        out.clear();
        if (error)
            *error = *e.what() ? e.what() : "unknown failure";
        else
            diagnostics::Line() << "readRules: " << e.what();
    }
    return out;
}

std::vector<ManagedRule> listRulesForManager(const std::filesystem::path& db) {
    std::vector<ManagedRule> out;
    try {
        auto order = pm::getDatabFromSQL(db, "SELECT id FROM screen ORDER BY sort ASC, id ASC");
        std::map<std::int64_t, ManagedRule> rules;
        for (const auto& r :
             boundedRuleRows(db, "listRulesForManager",
                             {"name", "expression", "extraction", "password", "domain", "note"}, {}, {})) {
            auto id = pm::cellInt(r[0]);
            if (!id) continue;
            ManagedRule m;
            m.id = *id;
            for (std::size_t c = 0; c < m.fields.size(); ++c) m.fields[c] = textCell(r[c + 1]);
            rules[*id] = std::move(m);
        }
        for (const auto& r : order) {
            auto id = pm::cellInt(r[0]);
            if (!id) continue;
            auto it = rules.find(*id);
            if (it != rules.end()) out.push_back(std::move(it->second));
        }
    } catch (const std::exception& e) {
        diagnostics::Line() << "listRulesForManager: " << e.what();
        out.clear();
    }
    return out;
}

} // namespace quenlor::linkcapture
