// The capture of one rule in pieces (captureInPieces) against the capture of the whole
// text (captureLinks): pieces of every size down to one byte, one thread or several, on
// texts whose lines cut links, codes, passwords and remarks at awkward places, and on
// random ones. The pieces must never change a record.
#include "linkcapture/capture.h"
#include "linkcapture/engine.h"
#include "linkcapture/pieces.h"
#include "base/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace quenlor;
using namespace quenlor::linkcapture;
using detail::capturesInPieces;

namespace {

class Bytes : public ByteSource {
public:
    explicit Bytes(std::string s) : s_(std::move(s)) {}
    std::size_t size() const override { return s_.size(); }
    bool read(std::size_t at, std::size_t n, char* out) const override {
        if (at + n > s_.size()) return false;
        std::memcpy(out, s_.data() + at, n);
        return true;
    }

private:
    std::string s_;
};

std::string S(std::u32string_view s) { return text::toUtf8(s); }

// The records of the whole capture, one line each: link, code, remarks; or the failure.
std::string whole(const std::string& bytes, const LinkRule& rule) {
    const LinkCapture got = captureLinks(text::fromUtf8(bytes), RuleChoice::one(rule));
    if (got.failed()) return "failed: " + S(got.message);
    std::string out;
    std::size_t k = 0;
    for (const LinkRecord& r : got.records)
        out += std::to_string(++k) + "\t" + S(r.link) + "\t" + S(r.code) + "\t" + S(r.remarks) + "\t" + S(r.type) +
               "\n";
    return out;
}

void line(std::string& out, const PieceRecord& r) {
    out += std::to_string(r.index) + "\t" + std::string(r.link) + "\t" + std::string(r.code) + "\t" +
           std::string(r.remarks) + "\t" + std::string(r.type) + "\n";
}

// The same through the capture of a source, as quenlor-cli takes it.
std::string pieces(const std::string& bytes, const LinkRule& rule) {
    const Bytes src(bytes);
    std::string out;
    const RecordWriter writer{line, [&](std::string_view written) { out.append(written); }};
    const LinkCapture got = captureLinks(src, RuleChoice::one(rule), {}, &writer);
    if (got.failed()) return "failed: " + S(got.message);
    return out;
}

// In pieces of about pieceBytes bytes on threads threads.
std::string inPieces(const std::string& bytes, const LinkRule& rule, unsigned threads, std::size_t pieceBytes) {
    const Bytes src(bytes);
    std::string out;
    const RecordWriter writer{line, [&](std::string_view written) { out.append(written); }};
    const std::optional<LinkCapture> got = detail::captureInPieces(src, rule, writer, {threads, pieceBytes});
    if (!got) return "whole";
    return !got->failed() ? out : "outcome " + std::to_string(static_cast<int>(got->failure));
}

LinkRule rule(std::u32string expr, std::u32string domain, std::u32string code, std::u32string password, int remarks,
              int codeAt = 0, int passwordAt = 0) {
    LinkRule r;
    r.name = U"R";
    r.expression = std::move(expr);
    r.domain = std::move(domain);
    r.extraction = std::move(code);
    r.password = std::move(password);
    r.remarks = remarks;
    r.excLocat = codeAt;
    r.pwLocat = passwordAt;
    return r;
}

std::vector<LinkRule> rules() {
    std::vector<LinkRule> out;
    for (int remarks : {0, 1, 3, 4, 6})
        out.push_back(
            rule(U"https://pan.example/s/*", U"https://pan.example", U"提取码|密码", U"解压密码|解压", remarks));
    for (int at : {0, 1, 2})
        out.push_back(rule(U"pan.example/s/*?", U"pan.example", U"提取码|码", U"解压", 2, at, 2 - at));
    out.push_back(rule(U"https?://*", U"", U"提取码1|提取码", U"以上全部解压密码|解压", 5));
    out.push_back(rule(U"*", U"", U"码", U"", 6));
    for (int at : {0, 1}) out.push_back(rule(U"https://pan.example/s/*", U"", U"pwd|提取码", U"", 0, at));
    out.push_back(rule(U"s/.*", U"", U"", U"解压密码", 0, 0, 1));
    out.push_back(rule(U"https://pan.example/s/*", U"https://pan.example", U"提取码|密码", U"解压密码|解压", 7));
    return out;
}

// Runs every rule over the text in pieces of many sizes and compares.
void expectSameInPieces(const std::string& text, const std::string& what) {
    for (const LinkRule& r : rules()) {
        ASSERT_TRUE(capturesInPieces(r, {}));
        const std::string want = whole(text, r);
        for (std::size_t size : {1, 2, 3, 5, 8, 13, 31, 64, 250, 4096})
            for (unsigned threads : {1u, 3u})
                ASSERT_EQ(inPieces(text, r, threads, size), want)
                    << what << ", rule " << S(r.expression) << " remarks " << r.remarks << " code at " << r.excLocat
                    << ", pieces of " << size << " bytes, " << threads << " threads";
    }
}

} // namespace

TEST(Pieces, LineCutsGiveTheRecordsOfTheWholeText) {
    const auto cjk = [](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += "资";
        return s;
    };
    const std::string p = std::string(260, 'a'); // longer than the password window
    const std::vector<std::string> texts = {
        // codes and passwords after their keyword on the next line (the blanks cross the line
        // feed), the keyword in the other script or numbered with a circled number
        "https://pan.example/s/a 提取碼：\nabcd\n" + p + "\nhttps://pan.example/s/b 提取码②：\n2222\n解壓：\nxyz9\n",
        "提取码：\nabcd https://pan.example/s/a\n" + p + "\nhttps://pan.example/s/b 提取码：\n\nefgh\n解压：\n  xyz9\n",
        "https://pan.example/s/a 提取码1：\r\nab12\r\n提取码：：\n：：\nzz11 https://pan.example/s/b\n",
        "链接\u2028https://pan.example/s/a 提取码 \n abcd\rhttps://pan.example/s/b\u2029 提取码\u2028 cdef\n",
        // "自动": links and codes alternating over many lines, on either side
        "https://pan.example/s/a\n提取码：1111\nhttps://pan.example/s/b\n提取码：2222\nhttps://pan.example/s/c\n",
        "提取码：1111\nhttps://pan.example/s/a\n提取码：2222\nhttps://pan.example/s/b\nhttps://pan.example/s/c?pwd=3333\n提取码：3333\n",
        // one password for all, above the first link and below the last
        "解压密码：top1\n\n" + p + "\nhttps://pan.example/s/a\n" + p +
            "\nhttps://pan.example/s/b\n以上全部解压密码：end1\n",
        "https://pan.example/s/a\n" + p + "\nhttps://pan.example/s/b\n\n\n以上全部解压密码：end1\n",
        // remarks over blank and indented lines, links at the start and end of the text
        "https://pan.example/s/a\n\n   第一行\n\t第二行\n　　第三行 https://pan.example/s/b\n\n\n第四行\n第五行\nhttps://pan.example/s/c",
        // invalid UTF-8 and characters the stripping and the stop set care about
        "\xe4\xb8\nhttps://pan.example/s/\xff\xfe\nhttps://pan.example/s/x\xed\xa0\x80\n\xef\xb7\x90https://pan.example/s/y\n",
        // windows reaching far: a code beyond 100 characters, a password beyond 200
        "https://pan.example/s/a" + std::string(90, 'b') + "\n提取码：near\n" + p + "解压密码：far\n",
        // long lines and lines of colons and blanks only
        std::string(5000, 'a') + " https://pan.example/s/long 提取码：" + std::string(3000, 'c') +
            "\n：\n \n：：\nhttps://pan.example/s/z\n",
        "(https://pan.example/s/a) 'https://pan.example/s/b' https://pan.example/s/c.\nhttps://pan.example/s/d，提取码：x\n",
        // a keyword whose code begins on the next line, and that code holding the keyword
        // again: a piece's text must not begin inside that match
        "pwd:\n" + std::string(120, 'x') + "pwd1234 " + std::string(81, 'f') + "\ny\nz\nhttps://pan.example/s/a\n",
        // a password 150 characters before its link, most of them in one line
        "解压密码：pw12\n" + cjk(140) + "\na\nb\nhttps://pan.example/s/a\n",
        // posts: blank lines and floor headers cut the windows, one password for all per post,
        // numbered codes far from their links, names above the links
        "链接1：https://pan.example/s/a\n链接2：https://pan.example/s/b\n" + p + "\n提取码2：2222\n提取码1：1111\n\n" +
            "「资料」https://pan.example/s/c\n2楼\nhttps://pan.example/s/d\n" + p + "\n以上全部解压密码：all\n",
        "https://pan.example/s/a\n\n\n解压密码：x1\n沙发\n我用网盘分享了「合集」\n链接：https://pan.example/s/b\n"
        "https://pan.example/s/c\n解压密码：x2\n解压密码：x3\n",
        // a line feed that goes with the indentation after another line break: '.' matches
        // that break, so a link may run on into the next line
        cjk(300) + "\n1\n2\n3\nhttps://pan.example/s/\u2028\n  abc\n" + cjk(300) + "\n4\n5\n6\ns/\u2028 \n\n  def\n" +
            cjk(300),
    };
    for (std::size_t i = 0; i < texts.size(); ++i) expectSameInPieces(texts[i], "text " + std::to_string(i));
}

TEST(Pieces, RandomTextsGiveTheRecordsOfTheWholeText) {
    std::mt19937 rng(20261224);
    const std::vector<std::string> parts = {"https://pan.example/s/",
                                            "pan.example/s/",
                                            "/s/",
                                            "https://other.example/s/",
                                            "?pwd=",
                                            "提取码",
                                            "提取码1",
                                            "码",
                                            "密码",
                                            "解压",
                                            "解压密码",
                                            "以上全部解压密码",
                                            "：",
                                            ":",
                                            "【",
                                            "（",
                                            " ",
                                            "\t",
                                            "\n",
                                            "\n",
                                            "\n",
                                            "\r\n",
                                            "\r",
                                            "\u2028",
                                            "\u3000",
                                            "   ",
                                            "ab12",
                                            "xyz",
                                            "7",
                                            "一二",
                                            "资源分享",
                                            "链接",
                                            "。",
                                            "，",
                                            ".",
                                            "\xff",
                                            "\xe4\xb8",
                                            std::string(150, 'k'),
                                            std::string(120, ' '),
                                            "\n\n",
                                            "\n  \n",
                                            "\n2楼\n",
                                            "\n沙发\n",
                                            "链接1：",
                                            "第二个：",
                                            "①",
                                            "提取码2：",
                                            "提取码①：",
                                            "解压密码1：",
                                            "「资料」",
                                            "分享了「合集」",
                                            "提取碼：",
                                            "(",
                                            "{",
                                            "\x1c\n",
                                            "\x1d\x1d"};
    for (int n = 0; n < 60; ++n) {
        std::string text;
        const std::size_t size = 200 + rng() % 3000;
        while (text.size() < size) text += parts[rng() % parts.size()];
        for (const LinkRule& r : rules()) {
            const std::string want = whole(text, r);
            const std::size_t pieceBytes = 1 + rng() % 300;
            const unsigned threads = 1 + rng() % 4;
            ASSERT_EQ(inPieces(text, r, threads, pieceBytes), want)
                << "random text " << n << ", rule " << S(r.expression) << ", pieces of " << pieceBytes << " bytes";
        }
    }
}

TEST(Pieces, RulesWhoseMatchesMayCrossALineAreCapturedWhole) {
    const struct {
        const char32_t* expr;
        const char32_t* code;
        bool pieced;
    } cases[] = {
        {U"https://pan.example/s/*", U"提取码|密码", true},
        {U"pan\\.example/s/*+", U"", true},
        {U"https?://pan.example/*?", U"码", true},
        {U"", U"", false},                      // nothing to search
        {U"a\\sb", U"", false},                 // a class that holds the line feed
        {U"a\\nb", U"", false},                 //
        {U"a b", U"", false},                   // a blank
        {U"(a|b)*", U"", false},                // groups and alternatives
        {U"[^x]*", U"", false},                 // a class
        {U"a*{2}", U"", false},                 // a counted run
        {U"a??", U"", false},                   //
        {U"^a*", U"", false},                   // anchors
        {U"https://*", U"提取码[:：]", false},  // keywords written as an expression
        {U"https://*", U"提取码||密码", false}, // an empty keyword matches everywhere
        {U"https://*", U"提取 码", false},      // a blank in a keyword
    };
    for (const auto& c : cases)
        EXPECT_EQ(capturesInPieces(rule(c.expr, U"", c.code, U"", 0), {}), c.pieced) << S(c.expr) << " " << S(c.code);
    CaptureOptions formatted;
    formatted.formatted = true;
    EXPECT_FALSE(capturesInPieces(rule(U"https://*", U"", U"", U"", 0), formatted));
    CaptureOptions filtered;
    filtered.stage.filterOrder = 1;
    EXPECT_FALSE(capturesInPieces(rule(U"https://*", U"", U"", U"", 0), filtered));
}

TEST(Pieces, RemarksOverTheCapAreGivenUpAsInTheWholeCapture) {
    // Every character a link, each with the rest of its line as remarks: far over the cap.
    const std::string text(20000, 'x');
    const LinkRule r = rule(U".", U"", U"", U"", 4);
    const std::string want = whole(text, r);
    EXPECT_NE(want.find("1600万"), std::string::npos) << want;
    EXPECT_EQ(pieces(text, r), want);
    EXPECT_EQ(inPieces(text, r, 3, 100), "outcome " + std::to_string(static_cast<int>(CaptureFailure::TooLarge)));
}
