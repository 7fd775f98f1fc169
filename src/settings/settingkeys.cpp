#include "settings/settingkeys.h"

#include "base/constant.h"
#include "base/strings.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace quenlor::settings {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string flagText(bool on) { return on ? "1" : "0"; }

// The stored name of a numbered history key.
std::string historyKey(std::string_view prefix, std::size_t n) { return std::string(prefix) + std::to_string(n); }

std::vector<std::int64_t> parseIds(const std::string& ids) {
    std::vector<std::int64_t> out;
    std::set<std::int64_t> seen;
    std::size_t start = 0;
    while (!ids.empty() && start <= ids.size()) {
        std::size_t comma = ids.find(',', start);
        if (comma == std::string::npos) comma = ids.size();
        if (auto id = parseWholeNumber(std::string_view(ids).substr(start, comma - start)))
            if (seen.insert(*id).second) out.push_back(*id);
        start = comma + 1;
    }
    return out;
}

std::string joinIds(const std::vector<std::int64_t>& ids) {
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(ids[i]);
    }
    return out;
}

template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

const Options& defaults() {
    static const Options d;
    return d;
}

const std::vector<std::string>& textCodes() {
    static const std::vector<std::string> codes = {"UTF-8", "GB2312", "GB18030", "GBK", "BIG5", "UTF-16"};
    return codes;
}

std::string canonicalTextCode(const std::string& stored) {
    for (const std::string& c : textCodes()) {
        if (c.size() != stored.size()) continue;
        bool same = std::equal(c.begin(), c.end(), stored.begin(), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        });
        if (same) return c;
    }
    return std::string(constant::STR_CONVER_CODE);
}

std::optional<long long> parseWholeNumber(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    if (b == e) return std::nullopt;
    bool negative = false;
    if (text[b] == '+' || text[b] == '-') {
        negative = text[b] == '-';
        ++b;
    }
    if (b == e) return std::nullopt;
    long long value = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (std::size_t i = b; i < e; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        if (value < limit) value = std::min(limit, value * 10 + (c - '0'));
    }
    return negative ? -value : value;
}

void parseInto(const Setting& s, const std::string* stored, Options& o) {
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [&](int Options::*m) {
                       if (!stored) return;
                       if (auto n = parseWholeNumber(*stored)) o.*m = s.range.bounded(*n, defaults().*m);
                   },
                   [&](bool Options::*m) {
                       if (!stored) return;
                       if (s.kind == KeyKind::CheckBox) {
                           o.*m = *stored == "1";
                       } else if (auto n = parseWholeNumber(*stored)) {
                           o.*m = *n != 0;
                       }
                   },
                   [&](std::string Options::*m) {
                       if (stored) o.*m = s.normalise ? s.normalise(*stored) : *stored;
                   },
                   [&](std::u32string Options::*m) {
                       if (stored) o.*m = text::fromUtf8(*stored);
                   },
                   [&](std::vector<std::int64_t> Options::*m) {
                       if (stored) o.*m = parseIds(*stored);
                   },
                   [&](std::int64_t Options::*m) {
                       if (!stored) return;
                       if (auto n = parseWholeNumber(*stored); n && *n >= 0) o.*m = *n;
                   },
               },
               s.member);
}

std::string storedText(const Setting& s, const Options& o) {
    return std::visit(Overloaded{
                          [](std::monostate) { return std::string(); },
                          [&](int Options::*m) { return std::to_string(o.*m); },
                          [&](bool Options::*m) { return flagText(o.*m); },
                          [&](std::string Options::*m) { return o.*m; },
                          [&](std::u32string Options::*m) { return text::toUtf8(o.*m); },
                          [&](std::vector<std::int64_t> Options::*m) { return joinIds(o.*m); },
                          [&](std::int64_t Options::*m) { return std::to_string(o.*m); },
                      },
                      s.member);
}

void copyMembers(Written when, const Options& from, Options& to) {
    for (const Setting& s : kSettings)
        if (s.written == when)
            std::visit(
                [&](auto m) {
                    if constexpr (!std::is_same_v<decltype(m), std::monostate>) to.*m = from.*m;
                },
                s.member);
}

bool isReadKey(const std::string& name) {
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        for (const Setting& s : kSettings) {
            if (s.kind != KeyKind::History) {
                out.emplace(s.name);
                continue;
            }
            for (int n = 1; n <= constant::INT_RECORD_COUNT; ++n) out.insert(s.numbered(static_cast<std::size_t>(n)));
        }
        return out;
    }();
    return names.count(name) > 0;
}

Options parseOptions(const std::map<std::string, std::string>& stored) {
    auto find = [&stored](const std::string& name) -> const std::string* {
        auto it = stored.find(name);
        return it == stored.end() ? nullptr : &it->second;
    };
    Options o;
    for (const Setting& s : kSettings) parseInto(s, find(std::string(s.name)), o);

    // Histories, as far as they are stored consecutively from entry 1.
    auto flag = [](const std::string* v) { return v && parseWholeNumber(*v).value_or(0) != 0 ? 1 : 0; };
    const auto limit = static_cast<std::size_t>(constant::INT_RECORD_COUNT);
    for (std::size_t n = 1; n <= limit; ++n) {
        const std::string* findText = find(historyKey(key("Find").name, n));
        if (!findText) break;
        FindEntry e;
        e.find = text::fromUtf8(*findText);
        if (const std::string* rep = find(historyKey(key("Replace").name, n))) e.replace = text::fromUtf8(*rep);
        e.regular = flag(find(historyKey(key("Regular").name, n)));
        e.caseSensitive = flag(find(historyKey(key("Case").name, n)));
        o.finds.push_back(std::move(e));
    }
    for (std::size_t n = 1; n <= limit; ++n) {
        const std::string* code = find(historyKey(key("FilterCode").name, n));
        if (!code) break;
        FilterEntry e;
        e.code = text::fromUtf8(*code);
        const std::string* model = find(historyKey(key("FilterModel").name, n));
        e.model = model && parseWholeNumber(*model).value_or(0) == 1 ? 1 : 0;
        o.filters.push_back(std::move(e));
    }
    return o;
}

std::vector<std::pair<std::string, std::string>> closeWrites(const Options& o) {
    std::vector<std::pair<std::string, std::string>> w;
    const auto limit = static_cast<std::size_t>(constant::INT_RECORD_COUNT);
    for (std::size_t i = 0; i < o.finds.size() && i < limit; ++i) {
        const FindEntry& e = o.finds[i];
        w.emplace_back(historyKey(key("Find").name, i + 1), text::toUtf8(e.find));
        w.emplace_back(historyKey(key("Replace").name, i + 1), text::toUtf8(e.replace));
        w.emplace_back(historyKey(key("Regular").name, i + 1), flagText(e.regular != 0));
        w.emplace_back(historyKey(key("Case").name, i + 1), flagText(e.caseSensitive != 0));
    }
    for (std::size_t i = 0; i < o.filters.size() && i < limit; ++i) {
        w.emplace_back(historyKey(key("FilterCode").name, i + 1), text::toUtf8(o.filters[i].code));
        w.emplace_back(historyKey(key("FilterModel").name, i + 1), std::to_string(o.filters[i].model));
    }
    for (const Setting& s : kSettings)
        if (s.written == Written::AtClose && s.kind != KeyKind::History)
            w.emplace_back(std::string(s.name), storedText(s, o));
    return w;
}

std::vector<std::pair<std::string, std::string>> dialogWrites(const Options& o) {
    std::vector<std::pair<std::string, std::string>> w;
    for (const Setting& s : kSettings)
        if (s.written == Written::ByDialog) w.emplace_back(std::string(s.name), storedText(s, o));
    return w;
}

} // namespace quenlor::settings
