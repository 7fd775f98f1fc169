// quenlor-cli's console writer on Windows: what it writes to a console screen buffer reads
// back from the buffer as the same characters, whatever the console's code page; standard
// output that is a console is written that way, a pipe gets the UTF-8 bytes.
#include "base/diagnostics.h"
#include "cli/output.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using namespace quenlor;

namespace {

// A screen buffer of this process's console (one is made when the process has none).
class ScreenBuffer {
public:
    ScreenBuffer() {
        // Without a console (a program started from a pipe) one is made; under Wine a
        // console needs a terminal (or a display), which is why the test runs on a
        // pseudo-terminal there.
        AllocConsole();
        handle_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
    }
    ~ScreenBuffer() {
        if (ok()) CloseHandle(handle_);
    }
    ScreenBuffer(const ScreenBuffer&) = delete;
    ScreenBuffer& operator=(const ScreenBuffer&) = delete;
    bool ok() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE handle() const { return handle_; }

    // Blank, the cursor at the top left.
    void clear() {
        DWORD n = 0;
        FillConsoleOutputCharacterW(handle_, L' ', 80 * 4, {0, 0}, &n);
        SetConsoleCursorPosition(handle_, {0, 0});
    }
    // The characters of row y, without the blanks at its end (a character that fills two
    // cells read once: the cases hold no wide character twice in a row).
    std::u16string row(SHORT y) const {
        wchar_t cells[80];
        DWORD n = 0;
        if (!ReadConsoleOutputCharacterW(handle_, cells, 80, {0, y}, &n)) return u"<unreadable>";
        std::u16string out(reinterpret_cast<const char16_t*>(cells), n);
        std::u16string once;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (i == 0 || out[i] != out[i - 1] || out[i] < 0x1100) once += out[i];
        while (!once.empty() && once.back() == u' ') once.pop_back();
        return once;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

} // namespace

TEST(ConsoleWriter, ChineseReadsBackFromTheScreenBuffer) {
    ScreenBuffer screen;
    ASSERT_TRUE(screen.ok()) << "no console screen buffer (error " << GetLastError() << ")";
    struct Case {
        std::vector<std::string> writes; // UTF-8, in pieces as they are written
        std::u16string row0, row1;
    } cases[] = {
        {{"输出 GBK.txt 已写入\n第二行"}, u"输出 GBK.txt 已写入", u"第二行"},
        // A sequence cut between two writes is completed by the second.
        {{"中", "\xe6\x96", "\x87", "字\xe7", "\xac\xa6\n"}, u"中文字符", u""},
        // Invalid bytes show as U+FFFD; a character outside the BMP as its surrogate pair.
        {{"a\xff"
          "b\xc0"
          "c\n\xf0\x9f\x98\x80"},
         u"a\uFFFDb\uFFFDc",
         u"\U0001F600"},
    };
    const UINT codePage = GetConsoleOutputCP();
    // The console's code page does not matter: GBK, US English, UTF-8.
    for (const UINT cp : {936u, 437u, 65001u}) {
        if (!SetConsoleOutputCP(cp)) continue; // not installed
        for (const Case& c : cases) {
            screen.clear();
            cli::ConsoleWriter writer(screen.handle());
            for (const std::string& w : c.writes) EXPECT_TRUE(writer.write(w)) << GetLastError();
            EXPECT_EQ(screen.row(0), c.row0) << "code page " << cp << ": " << c.writes.front();
            EXPECT_EQ(screen.row(1), c.row1) << "code page " << cp << ": " << c.writes.front();
        }
    }
    SetConsoleOutputCP(codePage);
}

TEST(ConsoleWriter, StandardStreamsThatAreConsolesAreWrittenAsText) {
    ScreenBuffer screen;
    ASSERT_TRUE(screen.ok()) << "no console screen buffer (error " << GetLastError() << ")";
    HANDLE pipeRead = nullptr, pipeWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&pipeRead, &pipeWrite, nullptr, 1 << 16));
    const HANDLE oldOut = GetStdHandle(STD_OUTPUT_HANDLE), oldErr = GetStdHandle(STD_ERROR_HANDLE);
    // A pipe is no console; the screen buffer is one.
    SetStdHandle(STD_OUTPUT_HANDLE, pipeWrite);
    EXPECT_EQ(cli::consoleOf(STD_OUTPUT_HANDLE), nullptr);
    SetStdHandle(STD_OUTPUT_HANDLE, screen.handle());
    EXPECT_EQ(cli::consoleOf(STD_OUTPUT_HANDLE), screen.handle());

    // Standard output and error on the console: the commands' output, their error lines and
    // the library's diagnostics show as text.
    SetStdHandle(STD_ERROR_HANDLE, screen.handle());
    screen.clear();
    cli::setUpStreams();
    cli::writeOutput(std::string("链接\t提取码\n"));
    cli::writeErrorLine("quenlor-cli read: cannot read 输入.txt");
    diagnostics::report("readRules: 规则 2");
    SetStdHandle(STD_OUTPUT_HANDLE, oldOut);
    SetStdHandle(STD_ERROR_HANDLE, oldErr);
    diagnostics::setSink(nullptr);
    const std::u16string first = screen.row(0);
    EXPECT_EQ(first.substr(0, 2), u"链接") << "a TAB expands to blanks";
    EXPECT_EQ(first.substr(first.size() - 3), u"提取码");
    EXPECT_EQ(screen.row(1), u"quenlor-cli read: cannot read 输入.txt");
    EXPECT_EQ(screen.row(2), u"readRules: 规则 2");
    CloseHandle(pipeRead);
    CloseHandle(pipeWrite);
}
