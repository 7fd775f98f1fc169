#pragma once
// Which code and which password each link of a capture gets, decided from what the reading
// found around every link: the side "自动" takes, a link's code on its other side, codes
// numbered like their links, the code written in a link first, and one password for all
// of a post. Used by the engine only.
#include "linkcapture/facts.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace quenlor::linkcapture::detail {

// Which code or password found near a link it takes.
enum class From : std::uint8_t { None, After, Before, Numbered };

struct Choice {
    From code = From::None, password = From::None;
};

// The passwords near a post's first link (head) and its last (tail), resolved.
struct SharedPassword {
    Code head, tail;
    bool mixed = false; // either place holds different passwords
};

// The pools of the readings, by LinkFacts::reading.
using Pools = std::vector<std::u32string_view>;
// The shared passwords of rule r around the links at first and last (places in the list).
using SharedSearch = std::function<SharedPassword(std::uint32_t r, std::size_t first, std::size_t last)>;

// What a capture's readings found, for the pairing.
struct Found {
    const FactList& links;                        // every link, rule by rule, each rule's in text order
    const Pools& pools;                           // the readings' pools
    const std::vector<Seeking>& rules;            // how each rule seeks
    const std::vector<std::size_t>& posts;        // where the posts begin (after the first), sorted
    const std::vector<NumberedCode>* numbered[2]; // the numbered codes and passwords, in text order
    SharedSearch shared;
    unsigned threads = 1; // the links of each list are looked at on this many threads at once
};

class Decision {
public:
    std::vector<Choice> links; // one per link, in the order given
    // The code and the password a link gets: the code written in the link first, then a
    // code numbered like the link; the password for all of its post when it has none of
    // its own.
    Code code(const LinkFacts& f, std::size_t i, std::u32string_view pool) const;
    Code password(const LinkFacts& f, std::size_t i, std::u32string_view pool) const;

    struct Assigned {
        std::size_t link;
        Code code;
    };
    struct SharedByPost {
        std::size_t post;
        std::uint32_t rule;
        Code value;
    };
    std::vector<Assigned> numbered[2]; // by link
    std::vector<SharedByPost> shared;  // by post, then rule
    std::vector<bool> seeksCodes;      // of each rule
    std::vector<std::size_t> posts;
};

Decision decide(const Found& found);

} // namespace quenlor::linkcapture::detail
