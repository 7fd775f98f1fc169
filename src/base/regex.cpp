#include "base/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace quenlor::re {

namespace {
std::atomic<unsigned> g_matchLimit{5'000'000};
std::atomic<unsigned> g_depthLimitKiB{64 * 1024};

// The budget of this thread's capture (see Budget).
struct BudgetState {
    bool active = false;
    std::chrono::steady_clock::duration left{}; // search time the capture has left
    // While a search runs: when its share of what is left runs out.
    std::chrono::steady_clock::time_point deadline{};
    const std::u32string* entry = nullptr;
    // Start positions per slice: grows while slices are quick, shrinks when one is slow.
    std::size_t slice = 0;
    unsigned callouts = 0;
};
thread_local BudgetState t_budget;
constexpr std::size_t kFirstSlice = 16;

bool pastDeadline() { return t_budget.active && std::chrono::steady_clock::now() >= t_budget.deadline; }

[[noreturn]] void throwExceeded() { throw BudgetExceeded(t_budget.entry ? *t_budget.entry : std::u32string()); }

// Under a budget a search tries its start positions in slices (an offset limit per
// call), so the deadline is looked at between slices; one attempt is bounded by the match
// limit. Two things that bound does not cover get a callout, which abandons the search
// once the deadline has passed: every back reference, whose comparisons the match limit
// does not count (`(a+)\1+b` spends seconds in one attempt on a long run of a), and the
// start of a pattern with \G, which cannot be sliced (\G would hold at each slice's
// start). A callout at the start runs at every start position and costs the JIT its
// fast scans, so it is kept to those patterns.
// The clock is read at every 16th callout: a callout can come as often as every few
// comparisons.
int budgetCallout(pcre2_callout_block*, void*) {
    if (!t_budget.active || (++t_budget.callouts & 15u) != 0) return 0;
    return pastDeadline() ? PCRE2_ERROR_CALLOUT : 0;
}
constexpr std::u32string_view kCallout = U"(?C)";

bool isUpperOrDigit(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'); }

// Where the callouts go, as positions in the pattern: before every back reference (\1,
// \g{..}, \g1, \g-1, \k<..>, \k'..', \k{..}, (?P=..)) outside classes and \Q..\E, and
// with \G at the start, after the start-of-pattern options such as (*UTF) or
// (*LIMIT_MATCH=9), which must stay first; in a long pattern also at the start of every
// alternative and plain group. A callout where a back reference is really an octal escape
// costs nothing.
constexpr std::size_t kLongPattern = 200;
struct Callouts {
    std::vector<std::size_t> places;
    bool sliceable = true; // no \G
};
Callouts calloutPlaces(std::u32string_view p) {
    Callouts out;
    std::vector<std::size_t>& places = out.places;
    std::size_t i = 0;
    while (p.substr(i, 2) == U"(*") {
        std::size_t j = i + 2;
        while (j < p.size() && (isUpperOrDigit(p[j]) || p[j] == U'_' || p[j] == U'=')) ++j;
        if (j == i + 2 || j >= p.size() || p[j] != U')') break;
        i = j + 1;
    }
    const std::size_t start = i;
    const bool big = p.size() > kLongPattern;
    bool inClass = false;
    while (i < p.size()) {
        const char32_t c = p[i];
        if (c == U'\\' && i + 1 < p.size()) {
            const char32_t e = p[i + 1];
            if (e == U'Q') {
                const std::size_t end = p.find(U"\\E", i + 2);
                i = end == std::u32string_view::npos ? p.size() : end + 2;
                continue;
            }
            if (!inClass && ((e >= U'1' && e <= U'9') || e == U'g' || e == U'k')) places.push_back(i);
            if (!inClass && e == U'G') out.sliceable = false;
            i += 2;
            continue;
        }
        if (inClass) {
            if (c == U'[' && p.substr(i, 2) == U"[:") {
                const std::size_t end = p.find(U":]", i + 2);
                if (end != std::u32string_view::npos) {
                    i = end + 2;
                    continue;
                }
            }
            if (c == U']') inClass = false;
            ++i;
            continue;
        }
        if (c == U'[') {
            inClass = true;
            // A ']' right after '[' or '[^' is a member, not the end.
            i += p.substr(i, 3) == U"[^]" ? 3 : p.substr(i, 2) == U"[]" ? 2 : 1;
            continue;
        }
        if (p.substr(i, 4) == U"(?P=") places.push_back(i);
        // A long pattern can spend seconds in one attempt without reaching the match limit
        // (each counted step goes through much of the pattern): it also gets a callout at
        // the start of every alternative and of every plain group.
        if (big && (c == U'|' || (c == U'(' && i + 1 < p.size() && p[i + 1] != U'?' && p[i + 1] != U'*')))
            places.push_back(i + 1);
        ++i;
    }
    if (!out.sliceable) places.insert(places.begin(), start);
    return out;
}
} // namespace

Budget::Budget(std::chrono::milliseconds total) : outerLeft_(t_budget.left), given_(total), hadOuter_(t_budget.active) {
    if (hadOuter_)
        given_ = std::min(given_, t_budget.left);
    else
        t_budget.slice = kFirstSlice;
    t_budget.left = given_;
    t_budget.active = true;
}

Budget::~Budget() {
    // What this scope's searches spent is spent for the outer scope too.
    if (hadOuter_) t_budget.left = outerLeft_ - (given_ - t_budget.left);
    t_budget.active = hadOuter_;
}

BudgetEntry::BudgetEntry(const std::u32string& name) : outer_(t_budget.entry) { t_budget.entry = &name; }
BudgetEntry::~BudgetEntry() { t_budget.entry = outer_; }

BudgetExceeded::BudgetExceeded(std::u32string entry)
    : std::runtime_error("capture budget exhausted"), entry_(std::move(entry)) {}

std::u32string Match::str(std::u32string_view subject, std::size_t group) const {
    if (group >= groups.size() || !groups[group].matched()) return {};
    return std::u32string(subject.substr(groups[group].start, groups[group].end - groups[group].start));
}

struct Regex::Impl {
    pcre2_code* code = nullptr;
    bool jit = false;
    std::string error;
    int errorCode = 0;
    std::size_t errorOffset = 0;
    std::size_t groups = 0;
    bool sliceable = true; // start positions may be tried in slices (see calloutPlaces)
    ~Impl() {
        if (code) pcre2_code_free(code);
    }
};

Regex::Regex() : d(std::make_unique<Impl>()) { d->error = "empty"; }
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

Regex::Regex(std::u32string_view pattern, unsigned flags) : d(std::make_unique<Impl>()) {
    uint32_t options = PCRE2_UTF | PCRE2_UCP;
    if (flags & IgnoreCase) options |= PCRE2_CASELESS;
    if (flags & Multiline) options |= PCRE2_MULTILINE;
    if (flags & DotAll) options |= PCRE2_DOTALL;
    if (flags & AnchoredStart) options |= PCRE2_ANCHORED;
    // PCRE2 refuses UCP together with LITERAL; a literal pattern has no classes anyway.
    if (flags & Literal) options = (options & ~PCRE2_UCP) | PCRE2_LITERAL;
    pcre2_compile_context* cctx = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(cctx, PCRE2_NEWLINE_LF);
    int errcode = 0;
    PCRE2_SIZE erroffset = 0;
    std::u32string withCallouts;
    std::vector<std::size_t> places;
    if (!(flags & Literal)) {
        Callouts callouts = calloutPlaces(pattern);
        places = std::move(callouts.places);
        d->sliceable = callouts.sliceable;
        withCallouts.reserve(pattern.size() + places.size() * kCallout.size());
        std::size_t from = 0;
        for (std::size_t at : places) {
            withCallouts.append(pattern.substr(from, at - from)).append(kCallout);
            from = at;
        }
        withCallouts.append(pattern.substr(from));
        pattern = withCallouts;
    }
    // A pattern anchored where its search starts would be anchored at every slice's start
    // (a match found far from the start): its search is not cut into slices.
    if (flags & AnchoredStart) d->sliceable = false;
    options |= PCRE2_USE_OFFSET_LIMIT;
    d->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &errcode, &erroffset,
                            cctx);
    pcre2_compile_context_free(cctx);
    if (!d->code) {
        // The offset in the pattern as the caller wrote it: the callouts before it taken
        // out (an offset inside a callout is the place it was put).
        std::size_t shift = 0;
        for (std::size_t k = 0; k < places.size(); ++k) {
            const std::size_t at = places[k] + k * kCallout.size();
            if (erroffset < at + kCallout.size()) {
                if (erroffset > at) shift += erroffset - at;
                break;
            }
            shift += kCallout.size();
        }
        erroffset -= shift;
        PCRE2_UCHAR buf[256];
        int n = pcre2_get_error_message(errcode, buf, 256);
        std::string msg;
        for (int i = 0; i < n; ++i) msg.push_back(buf[i] < 128 ? char(buf[i]) : '?');
        d->error = msg + " at " + std::to_string(erroffset);
        d->errorCode = errcode;
        d->errorOffset = erroffset;
        return;
    }
    d->jit = pcre2_jit_compile(d->code, PCRE2_JIT_COMPLETE) == 0;
    uint32_t captures = 0;
    pcre2_pattern_info(d->code, PCRE2_INFO_CAPTURECOUNT, &captures);
    d->groups = captures;
}

bool Regex::isValid(std::u32string_view pattern, unsigned flags) { return Regex(pattern, flags).valid(); }
bool Regex::valid() const { return d && d->code; }
const std::string& Regex::error() const { return d->error; }
int Regex::errorCode() const { return d->errorCode; }
std::size_t Regex::errorOffset() const { return d->errorOffset; }
std::size_t Regex::groupCount() const { return d->groups; }

int Regex::groupNumber(std::u32string_view name) const {
    if (!valid()) return -1;
    std::u32string n(name);
    int r = pcre2_substring_number_from_name(d->code, reinterpret_cast<PCRE2_SPTR>(n.c_str()));
    return r < 0 ? -1 : r;
}

namespace {
// Match data, match context and JIT stack are reused per thread: creating them for every
// search costs more than a short match. The limits are copied into the context when they
// change.
struct ThreadContexts {
    pcre2_jit_stack* stack = nullptr;
    pcre2_match_context* mctx = nullptr;
    std::vector<pcre2_match_data*> data; // by number of capture pairs
    unsigned matchLimit = 0, depthLimitKiB = 0;
    bool limitsSet = false;
    ThreadContexts() {
        stack = pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr);
        mctx = pcre2_match_context_create(nullptr);
        pcre2_set_callout(mctx, budgetCallout, nullptr);
        if (stack) pcre2_jit_stack_assign(mctx, nullptr, stack);
    }
    ~ThreadContexts() {
        for (auto* d : data)
            if (d) pcre2_match_data_free(d);
        pcre2_match_context_free(mctx);
        if (stack) pcre2_jit_stack_free(stack);
    }
};
thread_local ThreadContexts t_contexts;

// One match attempt; returns rc of pcre2_match. The JIT entry skips the checks of
// pcre2_match; it cannot anchor at match time, so anchored attempts take the interpreter
// as pcre2_match would.
int matchCall(pcre2_code* code, bool jit, std::u32string_view subject, std::size_t start, uint32_t options,
              pcre2_match_data* md, pcre2_match_context* mctx) {
    const auto* s = reinterpret_cast<PCRE2_SPTR>(subject.data());
    const int rc = jit && (options & PCRE2_ANCHORED) == 0
                       ? pcre2_jit_match(code, s, subject.size(), start, options, md, mctx)
                       : pcre2_match(code, s, subject.size(), start, options | PCRE2_NO_UTF_CHECK, md, mctx);
    if (rc == PCRE2_ERROR_CALLOUT) throwExceeded();
    return rc;
}

// Under a budget a search may take what its capture has left of the budget, and the start
// positions are tried a slice at a time (the first match that
// starts in a slice is the first match of the whole search), the deadline looked at
// after each; a slice grows while slices are quick and shrinks when one is slow, up to 64
// positions, so that one slice of attempts near the match limit stays well under a second.
int matchOnce(pcre2_code* code, bool jit, bool sliceable, std::u32string_view subject, std::size_t start,
              uint32_t options, pcre2_match_data* md, pcre2_match_context* mctx) {
    if (!t_budget.active) return matchCall(code, jit, subject, start, options, md, mctx);
    using namespace std::chrono;
    if (t_budget.left <= steady_clock::duration::zero()) throwExceeded();
    auto now = steady_clock::now();
    t_budget.deadline = now + t_budget.left;
    // The time of this search comes off what is left, however it ends.
    struct Spend {
        steady_clock::time_point start;
        ~Spend() { t_budget.left -= steady_clock::now() - start; }
    } spend{now};
    if (!sliceable || (options & PCRE2_ANCHORED)) return matchCall(code, jit, subject, start, options, md, mctx);
    constexpr microseconds kQuick(500), kSlow(4000);
    constexpr std::size_t kMaxSlice = 64;
    std::size_t from = start;
    for (;;) {
        const std::size_t last = subject.size() - from > t_budget.slice ? from + t_budget.slice - 1 : subject.size();
        pcre2_set_offset_limit(mctx, last);
        int rc = 0;
        try {
            rc = matchCall(code, jit, subject, from, options, md, mctx);
        } catch (...) {
            pcre2_set_offset_limit(mctx, PCRE2_UNSET);
            throw;
        }
        pcre2_set_offset_limit(mctx, PCRE2_UNSET);
        if (rc != PCRE2_ERROR_NOMATCH || last >= subject.size()) return rc;
        const auto before = now;
        now = steady_clock::now();
        if (now - before < kQuick && t_budget.slice < kMaxSlice)
            t_budget.slice *= 4;
        else if (now - before > kSlow && t_budget.slice > 1)
            t_budget.slice /= 4;
        if (now >= t_budget.deadline) throwExceeded();
        from = last + 1;
        // Only the search's own start may refuse an empty match.
        options &= ~static_cast<uint32_t>(PCRE2_NOTEMPTY_ATSTART);
    }
}

void toMatch(pcre2_match_data* md, std::size_t groups, Match& m) {
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    const uint32_t pairs = pcre2_get_ovector_count(md);
    m.groups.resize(groups + 1);
    for (std::size_t g = 0; g <= groups; ++g) {
        Span& s = m.groups[g];
        if (g >= pairs || ov[2 * g] == PCRE2_UNSET) {
            s = Span{};
            continue;
        }
        s.start = static_cast<std::ptrdiff_t>(ov[2 * g]);
        s.end = static_cast<std::ptrdiff_t>(ov[2 * g + 1]);
    }
}

Match toMatch(pcre2_match_data* md, std::size_t groups) {
    Match m;
    toMatch(md, groups, m);
    return m;
}

struct Contexts {
    pcre2_match_data* md;
    pcre2_match_context* mctx;
    explicit Contexts(std::size_t captures) {
        ThreadContexts& t = t_contexts;
        const std::size_t pairs = captures + 1;
        auto& slot = t.data;
        if (slot.size() <= pairs) slot.resize(pairs + 1, nullptr);
        if (!slot[pairs]) slot[pairs] = pcre2_match_data_create(static_cast<uint32_t>(pairs), nullptr);
        md = slot[pairs];
        mctx = t.mctx;
        const unsigned match = g_matchLimit.load(std::memory_order_relaxed);
        const unsigned depth = g_depthLimitKiB.load(std::memory_order_relaxed);
        if (!t.limitsSet || match != t.matchLimit || depth != t.depthLimitKiB) {
            pcre2_set_match_limit(mctx, match);
            pcre2_set_depth_limit(mctx, match);
            pcre2_set_heap_limit(mctx, depth);
            t.matchLimit = match;
            t.depthLimitKiB = depth;
            t.limitsSet = true;
        }
    }
};

Status statusOf(int rc) {
    if (rc >= 0) return Status::Ok;
    if (rc == PCRE2_ERROR_NOMATCH) return Status::NoMatch;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
        rc == PCRE2_ERROR_JIT_STACKLIMIT)
        return Status::LimitExceeded;
    return Status::Error;
}
} // namespace

std::optional<Match> Regex::search(std::u32string_view subject, std::size_t start, Status* status) const {
    if (status) *status = Status::Error;
    if (!valid() || start > subject.size()) return std::nullopt;
    Contexts c(d->groups);
    int rc = matchOnce(d->code, d->jit, d->sliceable, subject, start, 0, c.md, c.mctx);
    if (status) *status = statusOf(rc);
    if (rc < 0) return std::nullopt;
    return toMatch(c.md, d->groups);
}

bool Regex::find(std::u32string_view subject, std::size_t start, Match& m, unsigned options, Status* status) const {
    if (status) *status = Status::Error;
    if (!valid() || start > subject.size()) return false;
    Contexts c(d->groups);
    uint32_t o = 0;
    if (options & Anchored) o |= PCRE2_ANCHORED;
    if (options & NotEmptyAtStart) o |= PCRE2_NOTEMPTY_ATSTART;
    const int rc = matchOnce(d->code, d->jit, d->sliceable, subject, start, o, c.md, c.mctx);
    if (status) *status = statusOf(rc);
    if (rc < 0) return false;
    toMatch(c.md, d->groups, m);
    return true;
}

std::vector<Match> Regex::findAll(std::u32string_view subject, Status* status) const {
    std::vector<Match> out;
    if (status) *status = valid() ? Status::Ok : Status::Error;
    if (!valid()) return out;
    Contexts c(d->groups);
    std::size_t pos = 0;
    uint32_t options = 0;
    while (pos <= subject.size()) {
        int rc = matchOnce(d->code, d->jit, d->sliceable, subject, pos, options, c.md, c.mctx);
        if (rc == PCRE2_ERROR_NOMATCH) {
            if (options == 0) break;
            // The empty match at pos cannot be followed by a non-empty one here: move on.
            options = 0;
            ++pos;
            continue;
        }
        if (rc < 0) {
            if (status) *status = statusOf(rc);
            break;
        }
        Match m = toMatch(c.md, d->groups);
        std::size_t s = m.start(), e = m.end();
        out.push_back(std::move(m));
        if (e == s) {
            options = PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED;
        } else {
            options = 0;
        }
        pos = e;
    }
    return out;
}

std::u32string Regex::replaceLiteral(std::u32string_view subject, std::u32string_view replacement, Status* status,
                                     std::size_t limit) const {
    return replace(
        subject, [&](const Match&) { return replacement; }, status, limit);
}

std::u32string escape(std::u32string_view literal) {
    static constexpr std::u32string_view meta = U"\\^$.|?*+()[]{}-/#";
    std::u32string out;
    for (char32_t c : literal) {
        if (meta.find(c) != std::u32string_view::npos) out.push_back(U'\\');
        out.push_back(c);
    }
    return out;
}

} // namespace quenlor::re
