// The diagnostics sink: standard error by default, never standard output; one report is
// one line, whole even when several threads report at once.
#include "base/diagnostics.h"
#include "base/files.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace quenlor;

TEST(Diagnostics, LibraryLinesGoToStandardErrorNotOutput) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A library function that reports a diagnostic: a file to open that is not there.
    EXPECT_FALSE(publicMethods::openFile("/nonexistent/quenlor-diagnostics-test"));
    diagnostics::Line() << "count " << 3 << ", done";
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "openFile: no such file: " + publicMethods::displayPath("/nonexistent/quenlor-diagnostics-test") +
                       "\ncount 3, done\n");
}

TEST(Diagnostics, ASinkTakesEveryLineAndIsReplacedBack) {
    std::vector<std::string> lines;
    diagnostics::Sink before = diagnostics::setSink([&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_FALSE(before) << "standard error is the empty sink";
    {
        const diagnostics::Recorder recorder;
        diagnostics::report("into the recorder");
        EXPECT_EQ(recorder.text(), "into the recorder\n");
    }
    diagnostics::report("two\nlines\r\nmade one");
    diagnostics::setSink(nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"two lines  made one"});
}

TEST(Diagnostics, LinesFromManyThreadsStayWhole) {
    const diagnostics::Recorder recorder;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) diagnostics::Line() << "thread " << t << " line " << i << " end";
        });
    for (auto& th : threads) th.join();
    const std::string all = recorder.text();
    std::size_t count = 0;
    for (std::size_t from = 0; from < all.size();) {
        const std::size_t nl = all.find('\n', from);
        ASSERT_NE(nl, std::string::npos);
        const std::string line = all.substr(from, nl - from);
        EXPECT_EQ(line.rfind("thread ", 0), 0u) << line;
        EXPECT_EQ(line.substr(line.size() - 4), " end") << line;
        ++count;
        from = nl + 1;
    }
    EXPECT_EQ(count, 8u * 200u);
}
