#pragma once
// Simplified/Traditional Chinese conversion over a dictionary of characters and phrases.
// While reading the text the converter follows every way of cutting it into dictionary
// words and single characters; at each point where no cut is inside a possible phrase it
// keeps the cut with the fewest pieces (the first such cut on a tie). Paths that can no
// longer win are dropped as soon as they appear, so time is linear in the text.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenlor::langconv {

using Dictionary = std::vector<std::pair<std::u32string, std::u32string>>;

// The lookup result for one string.
struct Node {
    std::u32string from_word;
    std::u32string to_word;
    bool is_tail = true;     // the string is a word (or absent)
    bool have_child = false; // the string begins longer words
    bool is_original = true; // the string has no entry
    bool is_original_long_word() const { return is_original && from_word.size() > 1; }
};

// A conversion map laid out flat: the trie of every key and every proper prefix of a key,
// nodes in breadth-first order with the children of a node in ascending code-point order.
// The maps of the two dictionaries are prepared at build time (tools/make-convert-table.py)
// and read in place; a map of a dictionary given at run time is laid out the same way.
struct Table {
    const std::uint32_t* childBegin;  // nodeCount + 1: children of n are childBegin[n] .. childBegin[n+1]-1
    const std::uint32_t* label;       // nodeCount: the character leading to the node, bit 31: a key
    const std::uint32_t* targetBegin; // nodeCount + 1: the value of node n is pool[targetBegin[n] ..
                                      // targetBegin[n+1]) (empty for a string that is only a prefix)
    const char32_t* pool;
    const std::uint16_t* rootPage; // 0x1100: the page of the root's children for c >> 8
    const std::uint32_t* rootNode; // pageCount * 256: the child of the root for c (0 for none)
    std::uint32_t nodeCount = 0;
    std::uint32_t poolSize = 0;
    std::uint32_t pageCount = 0;
};

// A conversion map: the trie of a dictionary.
class ConvertMap {
public:
    static constexpr std::int32_t kRoot = 0;
    static constexpr std::int32_t kNone = -1;
    static constexpr std::uint32_t kWordBit = 1u << 31;
    static constexpr std::uint32_t kCharMask = 0x1FFFFF;

    // Builds the map; a key listed more than once takes its last value. Keys holding a
    // value beyond U+10FFFF are left out (no text can hold them).
    ConvertMap(std::string name, const Dictionary& dictionary);
    // A map over a table that outlives it (read in place, nothing copied).
    ConvertMap(std::string name, const Table& table) : name_(std::move(name)), table_(table) {}
    ConvertMap(const ConvertMap&) = delete;
    ConvertMap& operator=(const ConvertMap&) = delete;
    const std::string& name() const { return name_; }
    const Table& table() const { return table_; }

    // Number of entries (keys and proper prefixes of keys).
    std::size_t size() const { return table_.nodeCount - 1; }
    Node lookup(std::u32string_view s) const;

    // Trie walking for the converter.
    std::int32_t child(std::int32_t node, char32_t c) const {
        if (node == kRoot) {
            if (c > 0x10FFFF) return kNone;
            const std::uint32_t n = table_.rootNode[std::size_t(table_.rootPage[c >> 8]) << 8 | (c & 0xFF)];
            return n == 0 ? kNone : static_cast<std::int32_t>(n);
        }
        // The children are sorted by character: halve the range without branches while it
        // is long (a child sought stays inside it), then look at the few left.
        const std::uint32_t* l = table_.label + table_.childBegin[node];
        std::uint32_t count = table_.childBegin[node + 1] - table_.childBegin[node];
        while (count > 4) {
            const std::uint32_t half = count / 2;
            l += (l[half - 1] & kCharMask) < c ? half : 0;
            count -= half;
        }
        for (std::uint32_t k = 0; k < count; ++k) {
            if ((l[k] & kCharMask) == c) return static_cast<std::int32_t>(l - table_.label + k);
        }
        return kNone;
    }
    bool isWord(std::int32_t n) const { return (table_.label[n] & kWordBit) != 0; }
    bool hasLonger(std::int32_t n) const { return table_.childBegin[n + 1] > table_.childBegin[n]; }
    // The word's target (empty for a string that is only a prefix).
    std::u32string_view target(std::int32_t n) const {
        return std::u32string_view(table_.pool + table_.targetBegin[n],
                                   table_.targetBegin[n + 1] - table_.targetBegin[n]);
    }

private:
    std::string name_;
    Table table_{};
    // The storage of a map built at run time.
    std::vector<std::uint32_t> childBegin_, label_, targetBegin_, rootNode_;
    std::vector<std::uint16_t> rootPage_;
    std::u32string pool_;
};

// The registry of conversion maps by name; "zh-hant" and "zh-hans" are the tables prepared at
// build time, ready at once.
const std::map<std::string, std::unique_ptr<ConvertMap>>& MAPS();
// Builds a map from a dictionary and registers it under the name. Not to be called while
// conversions run on other threads.
void registery(const std::string& name, const Dictionary& dictionary);
// The map registered under a name; throws std::out_of_range for an unknown name.
const ConvertMap& mapNamed(const std::string& name);
// Parses dictionary text: one "key<TAB>value" line per entry, UTF-8.
Dictionary parseDictionary(std::string_view utf8);

class StatesMachineException : public std::runtime_error {
public:
    explicit StatesMachineException(const std::string& input)
        : std::runtime_error("Translate States Machine have error with input data " + input) {}
};

// One path: one way of cutting the text read since the last commit. Its converted text
// is kept by the converter (per position), so copying a path costs nothing.
struct StatesMachine {
    enum State : std::uint8_t { START, END, WAIT_TAIL, FAIL };
    State state = START;
    std::int32_t node = ConvertMap::kRoot; // trie node of the pending prefix (WAIT_TAIL)
    std::uint32_t start = 0;               // where the pending prefix began
    std::uint32_t len = 0;                 // pieces since the last commit
};

class Converter {
public:
    explicit Converter(const std::string& name);
    explicit Converter(const ConvertMap& map) : map_(map) { start(); }

    std::u32string convert(std::u32string_view text);
    void start();
    void feed(char32_t c);
    void end();
    const std::u32string& get_result() const { return final_; }
    // Moves out the text committed so far (for streaming large inputs).
    std::u32string takeResult() { return std::exchange(final_, {}); }
    // The same into a buffer the caller keeps: out is replaced by the text committed so far
    // and its memory reused for what follows.
    void takeResult(std::u32string& out) {
        out.clear();
        out.swap(final_);
    }

private:
    void commit(std::uint32_t at);

    const ConvertMap& map_;
    std::vector<StatesMachine> machines_;
    std::vector<StatesMachine> copies_;
    std::u32string read_;                   // characters since the last commit
    std::vector<std::uint32_t> pieceStart_; // per position: where its best path's last piece began
    std::vector<std::int32_t> pieceNode_;   // per position: the trie node of that piece (kNone: absent)
    std::vector<std::uint32_t> stack_;
    std::u32string final_;
};

} // namespace quenlor::langconv

namespace quenlor::publicMethods {

std::u32string convertS2T(std::u32string_view text);
std::u32string convertT2S(std::u32string_view text);

} // namespace quenlor::publicMethods
