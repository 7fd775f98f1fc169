#pragma once
// Which code and which password each link of a capture gets, decided from what the reading
// found around every link: the side "自动" takes, a link's code on its other side, the code
// written in a link first, and one password for all. Used by the engine only.
#include "linkcapture/facts.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace quenlor::linkcapture::detail {

// Which of the codes or passwords found on either side of a link it takes.
enum class From : std::uint8_t { None, After, Before };

struct Choice {
    From code = From::None, password = From::None;
};

struct Decision {
    std::vector<Choice> links;    // one per link, in the order given
    std::vector<Code> sharedOf;   // the password for all of each rule
    std::vector<bool> seeksCodes; // of each rule
    // The code and the password a link gets: the code written in the link first, the
    // password for all when the link has none of its own.
    Code code(const LinkFacts& f, std::size_t i, std::u32string_view pool) const;
    Code password(const LinkFacts& f, std::size_t i, std::u32string_view pool) const;
};

// The passwords that may be one password for all of a rule's links: above the first link
// of the capture and below its last.
struct SharedPassword {
    Code head, tail;
};

// The pools of the readings, by LinkFacts::reading.
using Pools = std::vector<std::u32string_view>;
// The shared passwords of rule r, sought around the links at first and last (places in links).
using SharedSearch = std::function<SharedPassword(std::uint32_t r, std::size_t first, std::size_t last)>;

// links: every link of the capture, rule by rule, each rule's in text order; rules[r] says
// how rule r seeks. The links of each list are looked at on threads threads at once.
Decision decide(const FactList& links, const Pools& pools, const std::vector<Seeking>& rules,
                const SharedSearch& shared, unsigned threads = 1);

} // namespace quenlor::linkcapture::detail
