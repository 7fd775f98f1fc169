#pragma once
// Case tables: data files of test cases, one block per case:
//
//   [case-id]
//   key: value
//   other: value with \n, \t, \\, \r, \uXXXX and \U0001XXXX escapes
//
// Lines starting with # are comments; a value may be empty ("key:"). The loader fails
// loudly (throws) on a line outside a block, a line without ':', a duplicate id or key,
// or a bad escape, naming the file and line.
#include <map>
#include <string>
#include <vector>

namespace quenlor::test {

struct Case {
    std::string id;
    std::map<std::string, std::string> fields; // UTF-8, escapes resolved
    int line = 0;
    // The value of a key; throws when it is missing.
    const std::string& at(const std::string& key) const;
    std::string get(const std::string& key, const std::string& fallback = {}) const;
    std::u32string u32(const std::string& key) const;
    std::u32string u32(const std::string& key, const std::u32string& fallback) const;
    int integer(const std::string& key, int fallback) const;
    bool has(const std::string& key) const { return fields.count(key) > 0; }
};

std::vector<Case> loadCases(const std::string& path);
std::vector<Case> parseCases(const std::string& content, const std::string& name);
// Path of a file in the test's data folder (QUENLOR_TEST_DATA_DIR of the test target;
// inline so that each test binary sees its own definition).
#ifdef QUENLOR_TEST_DATA_DIR
inline std::string dataFile(const std::string& name) { return std::string(QUENLOR_TEST_DATA_DIR) + "/" + name; }
#endif

} // namespace quenlor::test
