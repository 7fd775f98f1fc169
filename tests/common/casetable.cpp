#include "common/casetable.h"

#include "base/strings.h"

#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>


namespace quenlor::test {

namespace {

void appendUtf8(std::string& out, char32_t cp) { out += text::toUtf8(std::u32string(1, cp)); }

std::string unescape(const std::string& v, const std::string& where) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\') {
            out += v[i];
            continue;
        }
        if (i + 1 >= v.size()) throw std::runtime_error(where + ": trailing backslash");
        char c = v[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '0': out += '\0'; break;
        case '\\': out += '\\'; break;
        case 's': out += ' '; break; // a blank that survives trimming
        case 'u':
        case 'U': {
            size_t n = c == 'u' ? 4 : 8;
            if (i + n >= v.size()) throw std::runtime_error(where + ": short \\u escape");
            std::string hex = v.substr(i + 1, n);
            if (hex.size() != n || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                throw std::runtime_error(where + ": bad \\u escape");
            appendUtf8(out, static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
            i += n;
            break;
        }
        default: throw std::runtime_error(where + ": unknown escape \\" + std::string(1, c));
        }
    }
    return out;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

} // namespace

const std::string& Case::at(const std::string& key) const {
    auto it = fields.find(key);
    if (it == fields.end()) throw std::runtime_error("case " + id + ": missing key '" + key + "'");
    return it->second;
}

std::string Case::get(const std::string& key, const std::string& fallback) const {
    auto it = fields.find(key);
    return it == fields.end() ? fallback : it->second;
}

std::u32string Case::u32(const std::string& key) const { return text::fromUtf8(at(key)); }
std::u32string Case::u32(const std::string& key, const std::u32string& fallback) const {
    return has(key) ? text::fromUtf8(at(key)) : fallback;
}

int Case::integer(const std::string& key, int fallback) const {
    if (!has(key)) return fallback;
    try {
        return std::stoi(at(key));
    } catch (const std::exception&) {
        throw std::runtime_error("case " + id + ": key '" + key + "' is not a number");
    }
}

std::vector<Case> parseCases(const std::string& content, const std::string& name) {
    std::vector<Case> cases;
    std::set<std::string> ids;
    size_t pos = 0;
    int lineNo = 0;
    while (pos <= content.size()) {
        size_t nl = content.find('\n', pos);
        std::string line = content.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? content.size() + 1 : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string where = name + ":" + std::to_string(lineNo);
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        if (t.front() == '[') {
            if (t.back() != ']' || t.size() < 3) throw std::runtime_error(where + ": malformed case header");
            std::string id = t.substr(1, t.size() - 2);
            if (!ids.insert(id).second) throw std::runtime_error(where + ": duplicate case id " + id);
            cases.push_back(Case{id, {}, lineNo});
            continue;
        }
        if (cases.empty()) throw std::runtime_error(where + ": line outside a case");
        auto colon = line.find(':');
        if (colon == std::string::npos) throw std::runtime_error(where + ": expected 'key: value'");
        std::string key = trim(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        if (key.empty()) throw std::runtime_error(where + ": empty key");
        if (cases.back().fields.count(key)) throw std::runtime_error(where + ": duplicate key " + key);
        cases.back().fields[key] = unescape(value, where);
    }
    if (cases.empty()) throw std::runtime_error(name + ": no cases");
    return cases;
}

std::vector<Case> loadCases(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read case table " + path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseCases(content, path);
}

} // namespace quenlor::test
