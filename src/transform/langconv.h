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
    bool is_tail = true;      // the string is a word (or absent)
    bool have_child = false;  // the string begins longer words
    bool is_original = true;  // the string has no entry
    bool is_original_long_word() const { return is_original && from_word.size() > 1; }
};

// A conversion map: a trie of every key and every proper prefix of a key.
class ConvertMap {
public:
    static constexpr std::int32_t kRoot = 0;
    static constexpr std::int32_t kNone = -1;

    // Builds the map; a key listed more than once takes its last value.
    ConvertMap(std::string name, const Dictionary& dictionary);
    const std::string& name() const { return name_; }

    // Number of entries (keys and proper prefixes of keys).
    std::size_t size() const { return nodes_.size() - 1; }
    Node lookup(std::u32string_view s) const;

    // Trie walking for the converter.
    std::int32_t child(std::int32_t node, char32_t c) const {
        if (node == kRoot) {
            if (c < rootDirect_.size()) return rootDirect_[c];
        }
        return hashedChild(node, c);
    }
    bool isWord(std::int32_t n) const { return nodes_[n].word; }
    bool hasLonger(std::int32_t n) const { return nodes_[n].longer; }
    // The word's target (empty for a string that is only a prefix).
    std::u32string_view target(std::int32_t n) const {
        return std::u32string_view(pool_.data() + nodes_[n].offset, nodes_[n].length);
    }

private:
    struct Info {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        bool word = false;
        bool longer = false;
    };
    std::int32_t hashedChild(std::int32_t node, char32_t c) const;
    std::int32_t addChild(std::int32_t node, char32_t c);
    void growTable();

    std::string name_;
    std::vector<Info> nodes_;
    std::u32string pool_;
    std::vector<std::int32_t> rootDirect_;         // children of the root by code point
    std::vector<std::uint64_t> keys_;              // open addressing: (node << 21 | c) + 1, 0 empty
    std::vector<std::int32_t> values_;
    std::size_t used_ = 0;
};

// The registry of conversion maps by name; "zh-hant" and "zh-hans" are built on first use.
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

private:
    void commit(std::uint32_t at);

    const ConvertMap& map_;
    std::vector<StatesMachine> machines_;
    std::vector<StatesMachine> copies_;
    std::u32string read_;                    // characters since the last commit
    std::vector<std::uint32_t> pieceStart_;  // per position: where its best path's last piece began
    std::vector<std::int32_t> pieceNode_;    // per position: the trie node of that piece (kNone: absent)
    std::vector<std::uint32_t> stack_;
    std::u32string final_;
};

} // namespace quenlor::langconv

namespace quenlor::publicMethods {

std::u32string convertS2T(std::u32string_view text);
std::u32string convertT2S(std::u32string_view text);

} // namespace quenlor::publicMethods
