#include "transform/langconv.h"

#include "base/strings.h"

#include <algorithm>

namespace quenlor::langconv {

namespace data {
extern const Table zh2HantTable;
extern const Table zh2HansTable;
} // namespace data

ConvertMap::ConvertMap(std::string name, const Dictionary& dictionary) : name_(std::move(name)) {
    // A trie of the keys first (a later listing replaces the value), then laid out flat:
    // breadth first, children in ascending code-point order, as the build-time tables are.
    struct Building {
        std::map<char32_t, std::uint32_t> children;
        const std::u32string* value = nullptr;
    };
    std::vector<Building> trie(1);
    for (const auto& [key, value] : dictionary) {
        if (key.empty() || std::any_of(key.begin(), key.end(), [](char32_t c) { return c > 0x10FFFF; })) continue;
        std::uint32_t n = 0;
        for (char32_t c : key) {
            auto it = trie[n].children.find(c);
            if (it == trie[n].children.end()) {
                const auto next = static_cast<std::uint32_t>(trie.size());
                trie[n].children.emplace(c, next);
                trie.emplace_back();
                n = next;
            } else {
                n = it->second;
            }
        }
        trie[n].value = &value;
    }
    std::vector<std::uint32_t> order{0}; // building index of the flat node
    label_.push_back(0);
    for (std::size_t i = 0; i < order.size(); ++i) {
        childBegin_.push_back(static_cast<std::uint32_t>(order.size()));
        for (const auto& [c, child] : trie[order[i]].children) {
            label_.push_back(static_cast<std::uint32_t>(c) | (trie[child].value ? kWordBit : 0));
            order.push_back(child);
        }
    }
    childBegin_.push_back(static_cast<std::uint32_t>(order.size()));
    for (std::uint32_t b : order) {
        targetBegin_.push_back(static_cast<std::uint32_t>(pool_.size()));
        if (trie[b].value) pool_.append(*trie[b].value);
    }
    targetBegin_.push_back(static_cast<std::uint32_t>(pool_.size()));
    rootPage_.assign(0x1100, 0);
    rootNode_.assign(256, 0); // page 0: no child
    for (std::uint32_t n = childBegin_[0]; n < childBegin_[1]; ++n) {
        const std::uint32_t c = label_[n] & kCharMask;
        if (rootPage_[c >> 8] == 0) {
            rootPage_[c >> 8] = static_cast<std::uint16_t>(rootNode_.size() >> 8);
            rootNode_.resize(rootNode_.size() + 256, 0);
        }
        rootNode_[std::size_t(rootPage_[c >> 8]) << 8 | (c & 0xFF)] = n;
    }
    table_ = Table{childBegin_.data(),
                   label_.data(),
                   targetBegin_.data(),
                   pool_.data(),
                   rootPage_.data(),
                   rootNode_.data(),
                   static_cast<std::uint32_t>(label_.size()),
                   static_cast<std::uint32_t>(pool_.size()),
                   static_cast<std::uint32_t>(rootNode_.size() >> 8)};
}

Node ConvertMap::lookup(std::u32string_view s) const {
    Node r;
    r.from_word = std::u32string(s);
    r.to_word = r.from_word;
    std::int32_t n = s.empty() ? kNone : kRoot;
    for (char32_t c : s) {
        n = child(n, c);
        if (n == kNone) break;
    }
    if (n == kNone) return r; // absent: a tail of itself
    r.is_original = false;
    r.is_tail = isWord(n);
    r.have_child = hasLonger(n);
    if (isWord(n) && !target(n).empty()) r.to_word = std::u32string(target(n));
    return r;
}

Dictionary parseDictionary(std::string_view utf8) {
    Dictionary out;
    const std::u32string all = text::fromUtf8(utf8);
    std::size_t pos = 0;
    while (pos < all.size()) {
        std::size_t eol = all.find(U'\n', pos);
        if (eol == std::u32string::npos) eol = all.size();
        std::u32string_view line(all.data() + pos, eol - pos);
        pos = eol + 1;
        const std::size_t tab = line.find(U'\t');
        if (tab == std::u32string_view::npos || tab == 0) continue;
        out.emplace_back(std::u32string(line.substr(0, tab)), std::u32string(line.substr(tab + 1)));
    }
    return out;
}

namespace {
using Registry = std::map<std::string, std::unique_ptr<ConvertMap>>;

Registry& registry() {
    static Registry maps = [] {
        Registry m;
        m["zh-hant"] = std::make_unique<ConvertMap>("zh-hant", data::zh2HantTable);
        m["zh-hans"] = std::make_unique<ConvertMap>("zh-hans", data::zh2HansTable);
        return m;
    }();
    return maps;
}
} // namespace

const std::map<std::string, std::unique_ptr<ConvertMap>>& MAPS() { return registry(); }

void registery(const std::string& name, const Dictionary& dictionary) {
    registry()[name] = std::make_unique<ConvertMap>(name, dictionary);
}

const ConvertMap& mapNamed(const std::string& name) {
    const auto& maps = registry();
    auto it = maps.find(name);
    if (it == maps.end()) throw std::out_of_range("no conversion map named " + name);
    return *it->second;
}

Converter::Converter(const std::string& name) : map_(mapNamed(name)) { start(); }

void Converter::start() {
    machines_.assign(1, StatesMachine{});
    copies_.clear();
    read_.clear();
    pieceStart_.clear();
    pieceNode_.clear();
    final_.clear();
}

void Converter::feed(char32_t c) {
    using SM = StatesMachine;
    const auto i = static_cast<std::uint32_t>(read_.size());
    read_.push_back(c);
    copies_.clear();
    // For a path at a word boundary, start/node describe its last piece.
    for (SM& m : machines_) {
        switch (m.state) {
        case SM::START:
        case SM::END: {
            const std::int32_t n = map_.child(ConvertMap::kRoot, c);
            if (n != ConvertMap::kNone && map_.hasLonger(n)) copies_.push_back({SM::WAIT_TAIL, n, i, m.len});
            m = {SM::END, n, i, m.len + 1};
            break;
        }
        case SM::WAIT_TAIL: {
            const std::int32_t n = map_.child(m.node, c);
            if (n == ConvertMap::kNone || (!map_.hasLonger(n) && !map_.isWord(n))) {
                m.state = SM::FAIL;
            } else if (!map_.hasLonger(n)) {
                m = {SM::END, n, m.start, m.len + 1};
            } else if (map_.isWord(n)) {
                copies_.push_back({SM::WAIT_TAIL, n, m.start, m.len});
                m = {SM::END, n, m.start, m.len + 1};
            } else {
                m.node = n;
            }
            break;
        }
        case SM::FAIL: throw StatesMachineException(text::toUtf8(read_));
        }
    }
    machines_.insert(machines_.end(), copies_.begin(), copies_.end());

    // Dead paths go; of the paths at a word boundary only the first with the fewest
    // pieces can still win, so the others go too. The one kept stays where it stands.
    std::size_t best = machines_.size();
    for (std::size_t k = 0; k < machines_.size(); ++k) {
        if (machines_[k].state == SM::END && (best == machines_.size() || machines_[k].len < machines_[best].len))
            best = k;
    }
    std::size_t w = 0;
    bool waiting = false;
    for (std::size_t k = 0; k < machines_.size(); ++k) {
        const SM& m = machines_[k];
        if (m.state == SM::FAIL || (m.state == SM::END && k != best)) continue;
        waiting = waiting || m.state == SM::WAIT_TAIL;
        machines_[w++] = m;
    }
    machines_.resize(w);
    // There is always a path at a word boundary: the one that took c as a single character.
    const SM& e =
        machines_[std::find_if(machines_.begin(), machines_.end(), [](const SM& m) { return m.state == SM::END; }) -
                  machines_.begin()];
    pieceStart_.push_back(e.start);
    pieceNode_.push_back(e.node);
    if (!waiting) commit(i + 1);
}

void Converter::end() {
    // Waiting paths are dropped: the path at the word boundary holds their characters.
    if (!read_.empty()) commit(static_cast<std::uint32_t>(read_.size()));
}

void Converter::commit(std::uint32_t at) {
    stack_.clear();
    for (std::uint32_t p = at; p > 0; p = pieceStart_[p - 1]) stack_.push_back(p);
    std::uint32_t from = 0;
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        const std::uint32_t to = *it;
        const std::int32_t n = pieceNode_[to - 1];
        std::u32string_view t = n == ConvertMap::kNone ? std::u32string_view() : map_.target(n);
        if (n == ConvertMap::kNone || !map_.isWord(n) || t.empty())
            final_.append(read_, from, to - from);
        else
            final_.append(t);
        from = to;
    }
    read_.clear();
    pieceStart_.clear();
    pieceNode_.clear();
    machines_.assign(1, StatesMachine{});
}

std::u32string Converter::convert(std::u32string_view text) {
    start();
    final_.reserve(text.size());
    for (char32_t c : text) feed(c);
    end();
    return std::move(final_);
}

} // namespace quenlor::langconv

namespace quenlor::publicMethods {

std::u32string convertS2T(std::u32string_view text) { return langconv::Converter("zh-hant").convert(text); }
std::u32string convertT2S(std::u32string_view text) { return langconv::Converter("zh-hans").convert(text); }

} // namespace quenlor::publicMethods
