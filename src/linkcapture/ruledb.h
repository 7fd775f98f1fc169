#pragma once
// Reading link rules from the screen table. Every text field is read only up to
// INT_MAX_STORED_VALUE_BYTES: a longer one is left empty and named on the diagnostic
// output, so it never reaches a widget.
#include "linkcapture/engine.h"
#include "base/constant.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::linkcapture {

struct RuleEntry {
    std::int64_t id = 0;
    std::u32string name;
};

// Ids and names of every rule, by `sort` ascending (rules without a sort first, then by id).
// Empty on failure (a diagnostic line is printed).
std::vector<RuleEntry> listRules(const std::filesystem::path& db);

struct StoredRule {
    LinkRule rule;
    std::u32string note;
};
// Every rule for the rule manager's list (by `sort`, then id): name, expression,
// extraction, password, domain and note.
struct ManagedRule {
    std::int64_t id = 0;
    std::array<std::u32string, 6> fields;
};
std::vector<ManagedRule> listRulesForManager(const std::filesystem::path& db);

// One rule by id; nullopt when no row has it or the database cannot be read.
std::optional<StoredRule> readRule(const std::filesystem::path& db, std::int64_t id);
// The rules with these ids (each once, ids without a row skipped), in table order. When
// the database cannot be read: no rules, and why in *error when given (otherwise a
// diagnostic line).
std::vector<LinkRule> readRules(const std::filesystem::path& db, const std::vector<std::int64_t>& ids,
                                std::string* error = nullptr);

} // namespace quenlor::linkcapture
