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

// Whether the declared name (plain, "name#" or "prefix*") covers the key.
bool matches(const std::string& declared, const std::string& key) {
    if (declared.empty()) return false;
    const std::string stem = declared.substr(0, declared.size() - 1);
    switch (declared.back()) {
    case '*': return key.compare(0, stem.size(), stem) == 0;
    case '#':
        return key.size() > stem.size() && key.compare(0, stem.size(), stem) == 0 &&
               key.find_first_not_of("0123456789", stem.size()) == std::string::npos;
    default: return key == declared;
    }
}

bool accepts(const Keys& keys, const std::string& key) {
    for (const auto* list : {&keys.required, &keys.optional})
        for (const auto& d : *list)
            if (matches(d, key)) return true;
    return false;
}

bool present(const Case& c, const std::string& declared) {
    for (const auto& [k, v] : c.fields)
        if (matches(declared, k)) return true;
    return false;
}

std::string describe(const Keys& keys) {
    std::string out;
    for (const auto* list : {&keys.required, &keys.optional})
        for (const auto& d : *list) out += (out.empty() ? "" : ", ") + d;
    return out.empty() ? "none" : out;
}

} // namespace

const std::string& Case::at(const std::string& key) const {
    mark(key);
    auto it = fields.find(key);
    if (it == fields.end()) throw std::runtime_error(where() + ": missing key '" + key + "'");
    return it->second;
}

std::string Case::get(const std::string& key, const std::string& fallback) const {
    mark(key);
    auto it = fields.find(key);
    return it == fields.end() ? fallback : it->second;
}

std::u32string Case::u32(const std::string& key) const { return text::fromUtf8(at(key)); }
std::u32string Case::u32(const std::string& key, const std::u32string& fallback) const {
    return has(key) ? text::fromUtf8(at(key)) : fallback;
}

std::vector<std::u32string> Case::u32Pieces(const std::string& key) const {
    std::vector<std::u32string> out(1);
    for (char32_t c : u32(key)) {
        if (c == U'|')
            out.emplace_back();
        else
            out.back().push_back(c);
    }
    return out;
}

int Case::integer(const std::string& key, int fallback) const {
    if (!has(key)) return fallback;
    const std::string& v = at(key);
    std::size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(v, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || v.find_first_not_of(" \t", used) != std::string::npos)
        throw std::runtime_error(where() + ": key '" + key + "' is not a number");
    return n;
}

bool Case::has(const std::string& key) const {
    mark(key);
    return fields.count(key) > 0;
}

std::map<std::string, std::string> Case::withPrefix(const std::string& prefix) const {
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : fields) {
        if (k.compare(0, prefix.size(), prefix) != 0) continue;
        mark(k);
        out[k.substr(prefix.size())] = v;
    }
    return out;
}

std::string Case::where() const { return file + ":" + std::to_string(line) + " [" + id + "]"; }

std::vector<std::string> Case::unread() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : fields)
        if (!read_.count(k)) out.push_back(k);
    return out;
}

void Case::leaveUnchecked(const std::vector<std::string>& keys) const {
    for (const auto& [k, v] : fields) {
        bool named = keys.empty();
        for (const auto& d : keys) named = named || matches(d, k);
        if (named) mark(k);
    }
}

void CaseTable::iterator::enter() {
    if (index_ < table_->cases_.size()) {
        const Case& c = table_->cases_[index_];
        c.read_.clear(); // each walk checks its own reads
        trace_.emplace(c.file.c_str(), c.line, "case " + c.id);
    }
}

CaseTable::iterator& CaseTable::iterator::operator++() {
    if (index_ < table_->cases_.size()) {
        for (const auto& key : table_->cases_[index_].unread())
            ADD_FAILURE() << "key '" << key << "' is never looked at: no expectation checks it";
    }
    trace_.reset();
    ++index_;
    enter();
    return *this;
}

CaseTable parseCases(const std::string& content, const std::string& name, const Keys& keys) {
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
            Case c;
            c.id = id;
            c.file = name;
            c.line = lineNo;
            cases.push_back(std::move(c));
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
        if (!accepts(keys, key))
            throw std::runtime_error(where + ": case " + cases.back().id + ": key '" + key +
                                     "' is not one this table accepts (" + describe(keys) + ")");
        cases.back().fields[key] = unescape(value, where);
    }
    if (cases.empty()) throw std::runtime_error(name + ": no cases");
    for (const Case& c : cases)
        for (const auto& key : keys.required)
            if (!present(c, key))
                throw std::runtime_error(name + ":" + std::to_string(c.line) + ": case " + c.id + ": required key '" +
                                         key + "' is missing");
    return CaseTable(name, std::move(cases));
}

CaseTable loadCases(const std::string& path, const Keys& keys) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read case table " + path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseCases(content, path, keys);
}

} // namespace quenlor::test
