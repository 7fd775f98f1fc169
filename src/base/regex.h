#pragma once
// Regular expressions on PCRE2 with 32-bit code units (UTF + UCP, newline LF, JIT when
// available). Match and depth limits make a pathological pattern or subject end with
// an error instead of hanging. Those limits hold per start position, so a capture also
// runs under a Budget: a deadline over all of its searches. Subjects must be valid
// UTF-32 (text::sanitize); the program's decoders guarantee that.
#include "base/outputcap.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::re {

enum Flag : unsigned {
    None = 0,
    IgnoreCase = 1u << 0,
    Multiline = 1u << 1,
    DotAll = 1u << 2,
    Literal = 1u << 3,       // the pattern is plain text
    AnchoredStart = 1u << 4, // a match must start where the search starts
};

struct Span {
    std::ptrdiff_t start = -1; // -1: group did not take part
    std::ptrdiff_t end = -1;
    bool matched() const { return start >= 0; }
};

struct Match {
    std::vector<Span> groups; // groups[0] is the whole match
    std::size_t start() const { return static_cast<std::size_t>(groups[0].start); }
    std::size_t end() const { return static_cast<std::size_t>(groups[0].end); }
    std::u32string str(std::u32string_view subject, std::size_t group = 0) const;
};

// TooLarge: a replacement whose result would pass its cap (text::outputCap).
enum class Status { Ok, NoMatch, LimitExceeded, Error, TooLarge };

class Regex {
public:
    Regex();
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // Compiles; on failure valid() is false and error() says why.
    explicit Regex(std::u32string_view pattern, unsigned flags = None);
    static bool isValid(std::u32string_view pattern, unsigned flags = None);

    bool valid() const;
    const std::string& error() const;
    // The compiler's error number (PCRE2_ERROR_...) and the position in the pattern where
    // it stopped, in characters; 0 and 0 when the pattern compiled. regexmessage.h words
    // them for the user.
    int errorCode() const;
    std::size_t errorOffset() const;
    std::size_t groupCount() const;
    // Number of a named group, or -1.
    int groupNumber(std::u32string_view name) const;

    // First match at or after start. Status tells a limit overrun apart from no match.
    std::optional<Match> search(std::u32string_view subject, std::size_t start = 0, Status* status = nullptr) const;
    // Search options of find().
    enum FindOption : unsigned { Anchored = 1u << 0, NotEmptyAtStart = 1u << 1 };
    // First match at or after start into m, whose storage is reused from call to call (no
    // allocation once m has held a match of this pattern). False for no match and for an
    // error; status tells them apart.
    bool find(std::u32string_view subject, std::size_t start, Match& m, unsigned options = 0,
              Status* status = nullptr) const;
    // Every non-overlapping match from the left (empty matches advance by one character).
    std::vector<Match> findAll(std::u32string_view subject, Status* status = nullptr) const;
    // Replace every match by the callback's text. The result may hold at most `limit`
    // characters (text::outputCap of the subject when 0): a replacement that would make
    // more stops with status TooLarge and gives the subject back unchanged.
    template <class F>
    std::u32string replace(std::u32string_view subject, F&& f, Status* status = nullptr, std::size_t limit = 0) const {
        if (limit == 0) limit = text::outputCap(subject.size());
        std::u32string out;
        Status st = valid() ? Status::Ok : Status::Error;
        std::size_t pos = 0, copied = 0;
        unsigned options = 0;
        Match m;
        while (st == Status::Ok && pos <= subject.size()) {
            Status found = Status::Ok;
            if (!find(subject, pos, m, options, &found)) {
                if (found != Status::NoMatch) {
                    st = found;
                } else if (options != 0) {
                    // The empty match at pos cannot be followed by a non-empty one here.
                    options = 0;
                    ++pos;
                    continue;
                }
                break;
            }
            auto piece = f(m);
            // What the result will hold at least once this match is replaced.
            const std::size_t least = out.size() + (m.start() - copied) + piece.size() + (subject.size() - m.end());
            if (least > limit) {
                if (status) *status = Status::TooLarge;
                return std::u32string(subject);
            }
            // Grown by doubling, but never past the cap: the memory stays within it.
            const std::size_t grown = out.size() + (m.start() - copied) + piece.size();
            if (grown > out.capacity()) out.reserve(std::min(limit, std::max(grown, 2 * out.capacity())));
            out.append(subject.substr(copied, m.start() - copied));
            out.append(piece);
            copied = m.end();
            options = m.end() == m.start() ? (Anchored | NotEmptyAtStart) : 0;
            pos = m.end();
        }
        out.append(subject.substr(copied));
        if (status) *status = st;
        return out;
    }
    // Replace every match by a fixed text.
    std::u32string replaceLiteral(std::u32string_view subject, std::u32string_view replacement,
                                  Status* status = nullptr, std::size_t limit = 0) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// ---- capture budget -----------------------------------------------------------------

// The time one capture may spend in its searches, whatever the text and the expressions.
inline constexpr std::chrono::milliseconds kCaptureBudget{800};

// A budget of search time over every search this thread makes while the scope lives
// (the rest of a capture's work does not count, so a large but ordinary capture is not
// given up). A search that starts when it is spent, or is still trying start positions
// when it runs out, throws BudgetExceeded (one attempt at one position is already bounded
// by the match limit). Scopes nest; an inner scope gets at most what the outer one has
// left, and what it spends is spent for the outer one. Without a scope searches never
// throw.
class Budget {
public:
    explicit Budget(std::chrono::milliseconds total = kCaptureBudget);
    ~Budget();
    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;

private:
    std::chrono::steady_clock::duration outerLeft_;
    std::chrono::steady_clock::duration given_;
    bool hadOuter_;
};

// Names what the searches that follow work for (a rule, a keyword, a stage entry), for
// the message of a budget that runs out while they run. The name must outlive the scope.
class BudgetEntry {
public:
    explicit BudgetEntry(const std::u32string& name);
    ~BudgetEntry();
    BudgetEntry(const BudgetEntry&) = delete;
    BudgetEntry& operator=(const BudgetEntry&) = delete;

private:
    const std::u32string* outer_;
};

// Thrown by a search whose thread's budget has run out; entry() is the innermost
// BudgetEntry at that moment (empty when none was named).
class BudgetExceeded : public std::runtime_error {
public:
    explicit BudgetExceeded(std::u32string entry);
    const std::u32string& entry() const { return entry_; }

private:
    std::u32string entry_;
};

// Escapes every regular-expression metacharacter of a literal text.
std::u32string escape(std::u32string_view literal);

} // namespace quenlor::re
