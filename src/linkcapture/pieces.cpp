// One rule over a large text, in pieces.
//
// The text is cut only just after a line feed that the indentation removal keeps (the
// character in front of it is not blank, or is a CR after one that is not), so every piece
// begins a line of the stripped text and the stripped pieces put together are the
// stripped text. A link never holds a line feed (capturesInPieces), so the links of a piece
// together with whole lines around it are the links of the text there. A keyword match
// crosses a line feed only in the blanks and colons between keyword (and its number) and
// code; a cut where the text in front does not end in a keyword, a number and such blanks
// ("clean") is crossed by no keyword match, so the keyword matches searched from a clean
// cut to a clean cut are those of the whole text there. A piece is searched with at least
// INT_PASSWORD_WINDOW characters and three line feeds of the text on either side (from a
// clean cut to a clean cut): enough for the windows, neighbour links and remarks of the
// links that start in it. Each piece is read into the facts of its links as the whole text
// is; the pairing then decides over all of them at once, and the records are written on
// the threads again.
#include "linkcapture/pieces.h"

#include "base/regex.h"
#include "base/strings.h"
#include "linkcapture/capturemessages.h"
#include "linkcapture/facts.h"
#include "linkcapture/linkends.h"
#include "linkcapture/names.h"
#include "linkcapture/pairing.h"
#include "linkcapture/posts.h"
#include "linkcapture/records.h"
#include "linkcapture/threads.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace quenlor::linkcapture::detail {

namespace {

// A character of the number that may stand between a keyword and its colon.
bool isRunChar(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'①' && c <= U'⑳') ||
           std::u32string_view(U"一二三四五六七八九十").find(c) != std::u32string_view::npos;
}

bool staysInLine(std::u32string_view e) {
    if (e.empty()) return false;
    bool atom = false; // the character before may take '?' or '+'
    for (std::size_t i = 0; i < e.size(); ++i) {
        const char32_t c = e[i];
        if (c == U'*') {
            const char32_t next = i + 1 < e.size() ? e[i + 1] : 0;
            if (next == U'{') return false;
            if (next == U'?' || next == U'+') ++i;
            atom = false;
            continue;
        }
        if (c == U'?' || c == U'+') {
            if (!atom) return false;
            atom = false;
            continue;
        }
        if (c == U'\\') {
            if (i + 1 == e.size()) return false;
            const char32_t next = e[++i];
            const bool punctuation = (next >= U'!' && next <= U'/') || (next >= U':' && next <= U'@') ||
                                     (next >= U'[' && next <= U'`') || (next >= U'{' && next <= U'~');
            if (!punctuation) return false;
        } else if (std::u32string_view(U"^$|()[]{}").find(c) != std::u32string_view::npos || text::isSpace(c)) {
            return false;
        }
        atom = true;
    }
    return true;
}

// The tests of a cut, and the cuts of a source. A read that fails is remembered (failed());
// the cuts found after it mean nothing.
class Cuts {
public:
    Cuts(const ByteSource& src, const LinkRule& rule) : src_(src), size_(src.size()) {
        for (const std::u32string* k : {&rule.extraction, &rule.password}) {
            if (k->empty()) continue;
            const std::u32string both = bothScripts(*k); // as the keywords are sought
            ends_.push_back(
                {re::Regex(U"(?:" + both + U")\\z", re::IgnoreCase | re::Multiline), plainWordsLength(both)});
        }
    }
    std::size_t size() const { return size_; }
    bool failed() const { return failed_; }

    // The first cut at or after n (the end of the text counts as one); with before, the
    // first one before that, or kNone.
    std::size_t atOrAfter(std::size_t n, std::size_t before = kNone) {
        if (n == 0 || n >= size_) return n < before ? std::min(n, size_) : kNone;
        std::size_t p = n - 1; // a line feed at p gives the cut p + 1
        const std::size_t end = std::min(size_, before == kNone ? kNone : before - 1);
        while (p < end) {
            const std::size_t got = std::min<std::size_t>(kScan, end - p);
            if (!readInto(scan_, p, got)) return size_;
            for (std::size_t i = 0; i < got; ++i)
                if (scan_[i] == '\n' && clean(p + i + 1)) return p + i + 1;
            p += got;
        }
        return before == kNone ? size_ : kNone;
    }
    // The last cut at or before n (the start of the text counts as one).
    std::size_t atOrBefore(std::size_t n) {
        n = std::min(n, size_);
        std::size_t p = n; // line feeds below p
        while (p > 0) {
            const std::size_t from = p > kScan ? p - kScan : 0;
            if (!readInto(scan_, from, p - from)) return 0;
            for (std::size_t i = p - from; i > 0; --i)
                if (scan_[i - 1] == '\n' && clean(from + i)) return from + i;
            p = from;
        }
        return 0;
    }

private:
    static constexpr std::size_t kScan = 4096, kWindow = 1024;

    bool readInto(std::string& buf, std::size_t at, std::size_t n) {
        buf.resize(n);
        if (n && !src_.read(at, n, buf.data())) failed_ = true;
        return !failed_;
    }

    // Whether the line feed just before x (0 < x < size) is a clean cut.
    bool clean(std::size_t x) {
        if (x >= size_) return true;
        std::size_t w = x > kWindow ? x - kWindow : 0;
        if (!readInto(window_, w, x - w)) return true;
        std::size_t skip = 0; // a window starts at the first byte of a character
        while (skip < 3 && skip < window_.size() && (static_cast<unsigned char>(window_[skip]) & 0xC0) == 0x80) ++skip;
        const bool whole = w == 0; // the window begins the text
        text::assignFromUtf8(t_, std::string_view(window_).substr(skip));
        if (t_.size() < 2) return false;
        std::size_t j = t_.size() - 2; // the character before the line feed
        if (t_[j] == U'\r') {
            if (j == 0) return false;
            --j;
        }
        // The line feed goes with the indentation, or ends a blank line.
        if (text::isSpace(t_[j]) || text::isLineBreak(t_[j])) return false;
        if (ends_.empty()) return true;
        // Back over the blanks and colons in front of the line feed, then over a number.
        std::size_t s = t_.size() - 1;
        while (s > 0 && (t_[s - 1] == U':' || t_[s - 1] == U'：' || text::isSpace(t_[s - 1]))) --s;
        while (s > 0 && isRunChar(t_[s - 1])) --s;
        if (s == 0 && !whole) return false;
        for (const auto& [rx, longest] : ends_) {
            if (!rx.valid()) return false;
            for (std::size_t y = std::max<std::size_t>(s, 1); y < t_.size(); ++y) {
                if (text::isSpace(t_[y - 1])) continue;
                if (y < longest && !whole) return false;
                const std::size_t from = y > longest ? y - longest : 0;
                if (rx.find(std::u32string_view(t_).substr(from, y - from), 0, m_)) return false;
            }
        }
        return true;
    }

    const ByteSource& src_;
    std::size_t size_;
    std::vector<std::pair<re::Regex, std::size_t>> ends_; // a keyword ending the text; longest word
    std::string scan_, window_;
    std::u32string t_;
    re::Match m_;
    bool failed_ = false;
};

// Where a piece's link and its remarks are written (UTF-8, in PieceResult::bytes).
struct PieceText {
    std::uint32_t link = 0, linkLen = 0, remarks = 0, remarksLen = 0;
};

// The passwords near a link that is its post's first or last one in the piece's text.
struct HeldNear {
    std::uint32_t link = 0; // in PieceResult::facts
    Held value;
    bool mixed = false;
};

// What a piece's reading found in its own part (places in its searched text until they are
// put forward to the whole).
struct PieceResult {
    std::size_t ownStart = 0, ownLength = 0; // the piece's own part in its searched text
    std::string bytes;
    std::u32string pool;
    std::vector<LinkFacts> facts; // the links that start in the piece's own part
    std::vector<PieceText> texts;
    std::vector<std::size_t> posts;        // where posts begin
    std::vector<NumberedCode> numbered[2]; // numbered codes and passwords
    std::vector<HeldNear> heads, tails;    // by link
    std::string out;                       // the records as written
};

// How the rule seeks codes and passwords.
Seeking seekingOf(const LinkRule& rule, const Keywords& code, const Keywords& password) {
    return {code.valid(), password.valid(), clampMode(rule.excLocat, 2), clampMode(rule.pwLocat, 2)};
}

class PieceWorker {
public:
    PieceWorker(const ByteSource& src, const LinkRule& rule, RemarksCap& cap)
        : rule_(rule), cuts_(src, rule), src_(src), cap_(cap), finder_(rule.expression, rule.domain),
          codeKw_(keywordsOf(rule.extraction, false)), pwKw_(keywordsOf(rule.password, true)),
          seeking_(seekingOf(rule, codeKw_, pwKw_)) {}
    bool valid() const { return finder_.valid(); }

    // The links that start in the piece of bytes [n0, n1) (moved to cuts): OverLimit when a
    // search ran into its limits, TooLarge when the remarks pass their bound, Unreadable.
    CaptureFailure run(std::size_t n0, std::size_t n1, PieceResult& out) {
        // No cut in [n0, n1): the piece is empty (its text goes with the piece before).
        const std::size_t x0 = cuts_.atOrAfter(n0, n1);
        if (cuts_.failed()) return CaptureFailure::Unreadable;
        if (x0 == kNone) return CaptureFailure::None;
        const std::size_t x1 = cuts_.atOrAfter(n1);
        if (cuts_.failed()) return CaptureFailure::Unreadable;
        if (x0 >= x1) return CaptureFailure::None;
        if (!readAround(x0, x1, out)) return CaptureFailure::Unreadable;
        return search(out);
    }

private:
    // What a piece is searched with on either side, at least.
    static constexpr std::size_t kReach = INT_PASSWORD_WINDOW + 8;

    // The piece [x0, x1) with the text around it, decoded and stripped, into text_: in a
    // margin that grows until it holds enough; small pieces begin with a small one.
    bool readAround(std::size_t x0, std::size_t x1, PieceResult& out) {
        const std::size_t size = cuts_.size();
        for (std::size_t margin = std::clamp<std::size_t>((x1 - x0) / 8, 64, 4096);; margin *= 4) {
            const std::size_t c0 = x0 == 0 ? 0 : cuts_.atOrBefore(x0 > margin ? x0 - margin : 0);
            const std::size_t c1 = x1 == size ? size : cuts_.atOrAfter(std::min(size, x1 + margin));
            if (cuts_.failed()) return false;
            bytes_.resize(c1 - c0);
            if (!src_.read(c0, c1 - c0, bytes_.data())) return false;
            text_.clear();
            blankLines_.clear();
            const std::string_view b = bytes_;
            append(b.substr(0, x0 - c0));
            out.ownStart = text_.size();
            append(b.substr(x0 - c0, x1 - x0));
            out.ownLength = text_.size() - out.ownStart;
            append(b.substr(x1 - c0));
            const auto enough = [&](std::size_t from, std::size_t to) {
                return to - from >= kReach && std::count(text_.begin() + from, text_.begin() + to, U'\n') >= 3;
            };
            const std::size_t B = out.ownStart + out.ownLength;
            if ((c0 == 0 || enough(0, out.ownStart)) && (c1 == size || enough(B, text_.size()))) return true;
        }
    }

    // The links of text_ and the facts of those in the piece's own part, and the posts and
    // numbered codes that begin there.
    CaptureFailure search(PieceResult& out) {
        const std::u32string_view t = text_;
        re::Status status = re::Status::Ok;
        std::vector<FoundLink> found = finder_.find(t, status);
        if (status != re::Status::Ok) return CaptureFailure::OverLimit;
        KeywordHits codeHits, pwHits;
        if (codeKw_.valid()) codeHits = KeywordHits(codeKw_, t, m_);
        if (pwKw_.valid()) pwHits = KeywordHits(pwKw_, t, m_);
        if (codeHits.limited() || pwHits.limited()) return CaptureFailure::OverLimit;
        keepNumbered(codeHits, pwHits, out);
        const std::size_t a = out.ownStart, b = out.ownStart + out.ownLength;
        const auto startsBefore = [](const FoundLink& f, std::size_t p) { return f.start < p; };
        const auto own0 = std::lower_bound(found.begin(), found.end(), a, startsBefore);
        const auto own1 = std::lower_bound(own0, found.end(), b, startsBefore);
        if (own0 == own1) {
            // The posts that begin here, though no link does.
            for (std::size_t p : blankLines_)
                if (p >= a && p < b) out.posts.push_back(p);
            addFloorHeaders(text_, a, b, out.posts);
            std::sort(out.posts.begin(), out.posts.end());
            out.posts.erase(std::unique(out.posts.begin(), out.posts.end()), out.posts.end());
            return CaptureFailure::None;
        }
        trimLinkEnds(t, finder_, found);
        const std::size_t i0 = static_cast<std::size_t>(own0 - found.begin()),
                          i1 = static_cast<std::size_t>(own1 - found.begin());
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        for (const FoundLink& f : found) spans.emplace_back(f.start, f.end);
        const SearchedText st(text_, spans, CaptureOptions{}, nullptr, &blankLines_);
        const FactReader reader(st, out.pool);
        const std::vector<std::size_t>& posts = st.posts();
        for (std::size_t p : posts)
            if (p >= a && p < b) out.posts.push_back(p);
        const auto postOf = [&](std::size_t at) {
            return std::upper_bound(posts.begin(), posts.end(), at) - posts.begin();
        };
        out.facts.reserve(i1 - i0);
        for (std::size_t i = 0; i < found.size(); ++i) {
            const Place p = st.place(found[i].start, found[i].end);
            if (i < i0 || i >= i1) continue; // places asked in text order keep the search short
            // The first and the last link of a post in this text (the first or last of the
            // whole text, if no piece before or after holds one) may have its password for all.
            const auto post = postOf(found[i].start);
            const bool first = i == 0 || postOf(found[i - 1].start) != post;
            const bool last = i + 1 == found.size() || postOf(found[i + 1].start) != post;
            if (!readLink(st, reader, p, found[i], codeHits, pwHits, first, last, out)) return CaptureFailure::TooLarge;
        }
        return CaptureFailure::None;
    }

    // The facts, link and remarks of one link of the piece's own part; false when the remarks
    // pass their bound.
    bool readLink(const SearchedText& st, const FactReader& reader, const Place& p, const FoundLink& f,
                  const KeywordHits& codeHits, const KeywordHits& pwHits, bool first, bool last, PieceResult& out) {
        const std::u32string own = rule_.extraction.empty() ? std::u32string() : linkCode(f.link);
        const auto link = static_cast<std::uint32_t>(out.facts.size());
        out.facts.push_back(reader.read(p, 0, seeking_, &codeHits, &pwHits, own));
        PieceText& l = out.texts.emplace_back();
        l.link = static_cast<std::uint32_t>(out.bytes.size());
        text::appendUtf8(out.bytes, f.link);
        l.linkLen = static_cast<std::uint32_t>(out.bytes.size() - l.link);
        if (const int remarks = clampMode(rule_.remarks, kNameMode)) {
            scratch_.clear();
            if (remarks == kNameMode)
                appendName(scratch_, st, p, reader.labelStart(p, &codeHits, &pwHits));
            else
                appendRemarks(scratch_, st.lines(), st.text(), p.start, remarks);
            // The bound holds for the remarks of all pieces together: a piece stops as soon as
            // they are over it (a text of few lines would otherwise hold the square of its size).
            if (!cap_.add(scratch_.size())) return false;
            l.remarks = static_cast<std::uint32_t>(out.bytes.size());
            text::appendUtf8(out.bytes, scratch_);
            l.remarksLen = static_cast<std::uint32_t>(out.bytes.size() - l.remarks);
        }
        if (!seeking_.passwords) return true;
        const auto keepNear = [&](const PasswordsNear& near) {
            return HeldNear{link, reader.keep(near.value), near.mixed};
        };
        if (first) out.heads.push_back(keepNear(reader.headOf(p, pwHits)));
        if (last) out.tails.push_back(keepNear(reader.tailOf(p, pwHits)));
        return true;
    }

    // The numbered codes that begin in the piece's own part.
    void keepNumbered(const KeywordHits& codeHits, const KeywordHits& pwHits, PieceResult& out) const {
        const std::size_t a = out.ownStart, b = out.ownStart + out.ownLength;
        const auto keep = [&](std::vector<NumberedCode>& to) {
            return [&](const CodeSpan& c) {
                if (c.at >= a && c.at < b)
                    to.push_back({keepCode(out.pool, text_, c), 0, 0, static_cast<std::uint8_t>(c.number)});
            };
        };
        if (seeking_.codes) codeHits.eachNumbered(keep(out.numbered[0]));
        if (seeking_.passwords) pwHits.eachNumbered(keep(out.numbered[1]));
    }

    void append(std::string_view bytes) {
        text::assignFromUtf8(scratch_, bytes);
        const std::size_t at = text_.size(), from = blankLines_.size();
        stripIndent(scratch_, &blankLines_);
        for (std::size_t k = from; k < blankLines_.size(); ++k) blankLines_[k] += at;
        text_.append(scratch_);
    }

    const LinkRule& rule_;
    Cuts cuts_;
    const ByteSource& src_;
    RemarksCap& cap_;
    LinkFinder finder_;
    Keywords codeKw_, pwKw_;
    Seeking seeking_;
    std::string bytes_;
    std::u32string text_, scratch_;
    std::vector<std::size_t> blankLines_;
    re::Match m_;
};

// What the threads of a capture found, and why they stopped early.
struct PieceRun {
    std::atomic<std::size_t> next{0};
    std::atomic<int> failure{static_cast<int>(CaptureFailure::None)};
    std::atomic<bool> thrown{false}; // a thread met an exception, which is thrown again
    std::mutex mutex;
    std::u32string budgetEntry; // the entry searching when the budget ran out

    bool going() const { return !thrown.load() && failure.load() == static_cast<int>(CaptureFailure::None); }
    void fail(CaptureFailure f) {
        int expected = static_cast<int>(CaptureFailure::None);
        failure.compare_exchange_strong(expected, static_cast<int>(f));
    }
};

// Reads every piece into its result, on the threads; the first failure stops them all.
void readPieces(const ByteSource& source, const LinkRule& rule, std::vector<PieceResult>& results,
                std::size_t pieceSize, unsigned threads, RemarksCap& cap, PieceRun& run) {
    const std::size_t size = source.size(), count = results.size();
    const std::u32string entryName = ruleEntry(rule);
    onThreads(threads, [&] {
        const re::Budget budget;
        const re::BudgetEntry entry(entryName);
        try {
            PieceWorker worker(source, rule, cap);
            if (!worker.valid()) return run.fail(CaptureFailure::BadExpression);
            for (std::size_t k; (k = run.next.fetch_add(1)) < count && run.going();) {
                const CaptureFailure f = worker.run(k * pieceSize, std::min(size, (k + 1) * pieceSize), results[k]);
                if (f != CaptureFailure::None) return run.fail(f);
            }
        } catch (const re::BudgetExceeded& e) {
            const std::lock_guard<std::mutex> lock(run.mutex);
            if (run.budgetEntry.empty()) run.budgetEntry = e.entry();
            run.fail(CaptureFailure::OverBudget);
        } catch (...) {
            run.thrown = true; // the others stop
            throw;
        }
    });
}

// What every piece found, as one: the places of each piece put forward to their place in
// the whole stripped text; first[k] is where piece k's links begin among all.
struct Joined {
    FactList facts;
    Pools pools;
    std::vector<std::size_t> posts, first;
    std::vector<NumberedCode> numbered[2];
};

void joinPieces(std::vector<PieceResult>& results, Joined& all, unsigned threads) {
    std::vector<std::size_t> shift(results.size());
    std::size_t offset = 0;
    all.first.resize(results.size() + 1);
    for (std::size_t k = 0; k < results.size(); ++k) {
        PieceResult& r = results[k];
        shift[k] = offset - r.ownStart;
        const auto reading = static_cast<std::uint32_t>(k);
        all.first[k] = all.facts.size();
        all.facts.add(r.facts);
        all.pools.push_back(r.pool);
        for (std::size_t p : r.posts) all.posts.push_back(p + shift[k]);
        for (std::size_t kind : {0, 1})
            for (NumberedCode c : r.numbered[kind]) {
                shiftPlaces(c.code, shift[k]);
                c.reading = reading;
                all.numbered[kind].push_back(c);
            }
        offset += r.ownLength;
    }
    all.first.back() = all.facts.size();
    // The links of the pieces, on the threads.
    std::atomic<std::size_t> next{0};
    onThreads(threads, [&] {
        for (std::size_t k; (k = next.fetch_add(1)) < results.size();) {
            PieceResult& r = results[k];
            for (LinkFacts& f : r.facts) {
                shiftPlaces(f, shift[k]);
                f.reading = static_cast<std::uint32_t>(k);
            }
            for (auto* near : {&r.heads, &r.tails})
                for (HeldNear& h : *near) shiftPlaces(h.value, shift[k]);
        }
    });
}

// The password for all near link i of all, as the piece that holds it read it.
Code nearOf(const std::vector<PieceResult>& results, const Joined& all, std::size_t i, bool head, bool& mixed) {
    const std::uint32_t k = all.facts[i].reading;
    const auto local = static_cast<std::uint32_t>(i - all.first[k]);
    const std::vector<HeldNear>& near = head ? results[k].heads : results[k].tails;
    const auto it = std::lower_bound(near.begin(), near.end(), local,
                                     [](const HeldNear& h, std::uint32_t l) { return h.link < l; });
    if (it == near.end() || it->link != local) return {};
    mixed = mixed || it->mixed;
    return resolve(it->value, all.pools[k]);
}

// Writes the records of every piece, on the threads; false when the remarks pass their bound.
bool writePieces(std::vector<PieceResult>& results, const std::vector<std::size_t>& first, const Decision& d,
                 const LinkRule& rule, const RecordWriter& writer, unsigned threads, RemarksCap& cap) {
    const std::string type = text::toUtf8(rule.name);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> over{false};
    const bool names = clampMode(rule.remarks, kNameMode) == kNameMode;
    onThreads(threads, [&] {
        std::string code, remarks, pw;
        for (std::size_t k; (k = next.fetch_add(1)) < results.size();) {
            PieceResult& r = results[k];
            const std::string_view bytes = r.bytes;
            std::size_t passwords = 0; // counted once per piece: the threads share the count
            for (std::size_t i = first[k]; i < first[k + 1]; ++i) {
                const PieceText& l = r.texts[i - first[k]];
                const LinkFacts& f = r.facts[i - first[k]];
                code.clear();
                text::appendUtf8(code, d.code(f, i, r.pool).text);
                remarks.clear();
                const Code password = d.password(f, i, r.pool);
                appendPassword(remarks, password);
                passwords += passwordLength(password);
                const std::string_view lines = bytes.substr(l.remarks, l.remarksLen),
                                       link = bytes.substr(l.link, l.linkLen);
                pw.clear();
                if (names) text::appendUtf8(pw, password.text);
                if (!names || namesNothingElse<std::string_view>(lines, link, code, pw)) remarks.append(lines);
                writer.format(r.out, {i + 1, link, code, remarks, type});
            }
            if (!cap.add(passwords)) over = true;
            r.bytes = std::string(); // read by no other piece
            r.texts = std::vector<PieceText>();
            r.facts = std::vector<LinkFacts>();
        }
    });
    return !over;
}

} // namespace

bool capturesInPieces(const LinkRule& rule, const CaptureOptions& options) {
    const transform::StageOptions& stage = options.stage;
    if (options.formatted || stage.filterOrder != 0 || stage.convertOrder != 0 || stage.replaceOrder != 0) return false;
    if (!staysInLine(rule.expression)) return false;
    for (const std::u32string* k : {&rule.extraction, &rule.password})
        if (!k->empty() && plainWordsLength(*k) == 0) return false;
    return true;
}

std::optional<LinkCapture> captureInPieces(const ByteSource& source, const LinkRule& rule, const RecordWriter& writer,
                                           const PieceOptions& options) {
    const std::size_t size = source.size();
    // One thread per processor, and per megabyte of text at most (a thread that would
    // search less costs more in starting than it saves).
    unsigned threads = options.threads ? options.threads
                                       : static_cast<unsigned>(std::clamp<std::size_t>(size >> 20, 1, processors()));
#ifdef _WIN32
    // The Windows build searches on one thread: there, several threads compiling and running
    // their patterns crashed in PCRE2's JIT code (seen under Wine, one run in two).
    threads = 1;
#endif
    // Pieces small enough to keep each thread's text small, many enough to share the work.
    const std::size_t pieceSize = options.pieceBytes ? options.pieceBytes
                                                     : std::clamp<std::size_t>(size / (std::size_t{threads} * 8),
                                                                               32u << 10, 256u << 10);
    const std::size_t count = std::max<std::size_t>(1, (size + pieceSize - 1) / pieceSize);
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    std::vector<PieceResult> results(count);
    RemarksCap cap;
    PieceRun run;
    readPieces(source, rule, results, pieceSize, threads, cap, run);
    switch (const auto failure = static_cast<CaptureFailure>(run.failure.load())) {
    case CaptureFailure::None: break;
    case CaptureFailure::OverLimit:
    case CaptureFailure::BadExpression: return std::nullopt;
    default: return givenUp(failure, run.budgetEntry);
    }

    Joined all;
    joinPieces(results, all, threads);
    const Keywords code = keywordsOf(rule.extraction, false), password = keywordsOf(rule.password, true);
    // The password for all above a post's first link and below its last, read by the pieces
    // that hold them.
    const auto shared = [&](std::uint32_t, std::size_t a, std::size_t b) {
        SharedPassword sh;
        sh.head = nearOf(results, all, a, true, sh.mixed);
        sh.tail = nearOf(results, all, b, false, sh.mixed);
        return sh;
    };
    const std::vector<Seeking> seeking{seekingOf(rule, code, password)};
    const Decision d = decide(
        {all.facts, all.pools, seeking, all.posts, {&all.numbered[0], &all.numbered[1]}, shared, threads});
    if (!writePieces(results, all.first, d, rule, writer, threads, cap)) return givenUp(CaptureFailure::TooLarge);
    for (PieceResult& r : results) {
        if (!r.out.empty()) writer.write(r.out);
        r.out = std::string();
    }
    return LinkCapture{};
}

} // namespace quenlor::linkcapture::detail
