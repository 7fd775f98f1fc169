#pragma once
// Case tables: data files of test cases, one block per case:
//
//   [case-id]
//   key: value
//   other: value with \n, \t, \\, \r, \s (a kept blank), \uXXXX and \U0001XXXX escapes
//
// Lines starting with # are comments; a value may be empty ("key:"). Each table declares
// the keys it accepts:
//
//   for (const auto& c : test::loadCases(dataFile("numeral.cases"),
//                                        {.required = {"number"}, .optional = {"everyday", "formal", "error"}}))
//
// A declared name ending in '#' stands for the name followed by a number ("r#" accepts r1,
// r2, ...), one ending in '*' for every name that starts with the rest ("set *"). The loader
// fails loudly (throws, naming the file, the line, the case and the key) on a key the table
// does not accept, a required key a case lacks, a line outside a block, a line without ':',
// a duplicate id or key, or a bad escape.
//
// Walking a table with a range-for puts each case's file, line and id on every failure
// reported inside the loop (no SCOPED_TRACE needed), and when the walk moves on it fails
// the case for each of its keys the loop never looked at (an expectation nobody checks,
// such as "p2" in a case with one record). Inside the loop use EXPECT, not ASSERT, so that
// one failing case does not hide the others.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quenlor::test {

// The keys a table accepts.
struct Keys {
    std::vector<std::string> required = {}; // in every case
    std::vector<std::string> optional = {};
};

struct Case {
    std::string id;
    std::map<std::string, std::string> fields; // UTF-8, escapes resolved; reading it directly is not tracked
    std::string file;
    int line = 0;

    // The value of a key; throws when it is missing.
    const std::string& at(const std::string& key) const;
    std::string get(const std::string& key, const std::string& fallback = {}) const;
    std::u32string u32(const std::string& key) const;
    std::u32string u32(const std::string& key, const std::u32string& fallback) const;
    // The value split at every '|' (an empty value is one empty piece).
    std::vector<std::u32string> u32Pieces(const std::string& key) const;
    int integer(const std::string& key, int fallback) const;
    bool has(const std::string& key) const;
    // The keys that start with prefix (prefix removed) and their values.
    std::map<std::string, std::string> withPrefix(const std::string& prefix) const;
    // "file:line [id]", for messages.
    std::string where() const;
    // The keys of the case that nothing has looked at yet (sorted).
    std::vector<std::string> unread() const;
    // Marks keys (declared forms: "p#", "set *") as deliberately not checked by this walk,
    // e.g. a value the command line does not show; with no keys, the whole case.
    void leaveUnchecked(const std::vector<std::string>& keys = {}) const;

private:
    friend class CaseTable;
    void mark(const std::string& key) const { read_.insert(key); }
    mutable std::set<std::string> read_;
};

class CaseTable {
public:
    class iterator {
    public:
        iterator(const CaseTable& table, std::size_t index) : table_(&table), index_(index) { enter(); }
        iterator(const iterator&) = delete;
        iterator& operator=(const iterator&) = delete;
        const Case& operator*() const { return table_->cases_[index_]; }
        const Case* operator->() const { return &table_->cases_[index_]; }
        iterator& operator++();
        bool operator==(const iterator& other) const { return index_ == other.index_; }

    private:
        void enter();
        const CaseTable* table_;
        std::size_t index_;
        std::optional<::testing::ScopedTrace> trace_;
    };

    CaseTable(std::string name, std::vector<Case> cases) : name_(std::move(name)), cases_(std::move(cases)) {}
    iterator begin() const { return iterator(*this, 0); }
    iterator end() const { return iterator(*this, cases_.size()); }
    std::size_t size() const { return cases_.size(); }
    bool empty() const { return cases_.empty(); }
    const Case& operator[](std::size_t i) const { return cases_.at(i); }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::vector<Case> cases_;
};

CaseTable loadCases(const std::string& path, const Keys& keys);
CaseTable parseCases(const std::string& content, const std::string& name, const Keys& keys);
// Path of a file in the test's data folder (QUENLOR_TEST_DATA_DIR of the test target;
// inline so that each test binary sees its own definition).
#ifdef QUENLOR_TEST_DATA_DIR
inline std::string dataFile(const std::string& name) { return std::string(QUENLOR_TEST_DATA_DIR) + "/" + name; }
#endif

} // namespace quenlor::test
