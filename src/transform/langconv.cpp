#include "transform/langconv.h"

#include "base/strings.h"

#include <algorithm>

namespace quenlor::langconv {

namespace data {
extern const unsigned char zh2Hant[];
extern const std::size_t zh2Hant_size;
extern const unsigned char zh2Hans[];
extern const std::size_t zh2Hans_size;
} // namespace data

namespace {
// Children of the root up to the end of the supplementary ideographic plane are found
// by direct indexing; all other edges through the hash table.
constexpr std::size_t kRootDirect = 0x30000;

inline std::uint64_t edgeKey(std::int32_t node, char32_t c) {
    return ((static_cast<std::uint64_t>(node) << 21) | c) + 1;
}
inline std::size_t slotOf(std::uint64_t key, std::size_t mask) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}
} // namespace

ConvertMap::ConvertMap(std::string name, const Dictionary& dictionary)
    : name_(std::move(name)), rootDirect_(kRootDirect, kNone) {
    nodes_.emplace_back();
    keys_.assign(1024, 0);
    values_.assign(1024, kNone);
    std::size_t chars = 0;
    for (const auto& [key, value] : dictionary) chars += key.size() + value.size();
    pool_.reserve(chars);
    for (const auto& [key, value] : dictionary) {
        if (key.empty()) continue;
        std::int32_t n = kRoot;
        for (char32_t c : key) {
            std::int32_t next = child(n, c);
            if (next == kNone) next = addChild(n, c);
            n = next;
        }
        // A later listing of the same key replaces the earlier value.
        nodes_[n].word = true;
        nodes_[n].offset = static_cast<std::uint32_t>(pool_.size());
        nodes_[n].length = static_cast<std::uint32_t>(value.size());
        pool_.append(value);
    }
}

std::int32_t ConvertMap::hashedChild(std::int32_t node, char32_t c) const {
    if (c > 0x10FFFF) return kNone;
    const std::uint64_t key = edgeKey(node, c);
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t s = slotOf(key, mask);; s = (s + 1) & mask) {
        if (keys_[s] == key) return values_[s];
        if (keys_[s] == 0) return kNone;
    }
}

std::int32_t ConvertMap::addChild(std::int32_t node, char32_t c) {
    const auto n = static_cast<std::int32_t>(nodes_.size());
    nodes_.emplace_back();
    nodes_[node].longer = true;
    if (node == kRoot && c < rootDirect_.size()) {
        rootDirect_[c] = n;
        return n;
    }
    if (c > 0x10FFFF) return n; // never reachable; such characters are never looked up
    if ((used_ + 1) * 2 > keys_.size()) growTable();
    const std::uint64_t key = edgeKey(node, c);
    const std::size_t mask = keys_.size() - 1;
    std::size_t s = slotOf(key, mask);
    while (keys_[s] != 0) s = (s + 1) & mask;
    keys_[s] = key;
    values_[s] = n;
    ++used_;
    return n;
}

void ConvertMap::growTable() {
    std::vector<std::uint64_t> oldKeys(keys_.size() * 2, 0);
    std::vector<std::int32_t> oldValues(values_.size() * 2, kNone);
    oldKeys.swap(keys_);
    oldValues.swap(values_);
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t i = 0; i < oldKeys.size(); ++i) {
        if (oldKeys[i] == 0) continue;
        std::size_t s = slotOf(oldKeys[i], mask);
        while (keys_[s] != 0) s = (s + 1) & mask;
        keys_[s] = oldKeys[i];
        values_[s] = oldValues[i];
    }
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
    r.is_tail = nodes_[n].word;
    r.have_child = nodes_[n].longer;
    if (nodes_[n].word && nodes_[n].length > 0) r.to_word = std::u32string(target(n));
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
        const std::string_view hant(reinterpret_cast<const char*>(data::zh2Hant), data::zh2Hant_size);
        const std::string_view hans(reinterpret_cast<const char*>(data::zh2Hans), data::zh2Hans_size);
        m["zh-hant"] = std::make_unique<ConvertMap>("zh-hant", parseDictionary(hant));
        m["zh-hans"] = std::make_unique<ConvertMap>("zh-hans", parseDictionary(hans));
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
        case SM::FAIL:
            throw StatesMachineException(text::toUtf8(read_));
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
    const SM& e = machines_[std::find_if(machines_.begin(), machines_.end(),
                                         [](const SM& m) { return m.state == SM::END; }) -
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
