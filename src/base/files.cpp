#include "base/files.h"

#include "base/platform.h"
#include "base/strings.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <mutex>

namespace quenlor::publicMethods {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::u32string normaliseLineEnds(std::u32string s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == U'\r') {
            out.push_back(U'\n');
            if (i + 1 < s.size() && s[i + 1] == U'\n') ++i;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Empty: the desktop's own opener (xdg-open on Linux, the shell's association on Windows).
std::string g_openCommand;
std::mutex g_openMutex;

std::string utf8Path(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

} // namespace

std::string detectEncoding(std::string_view bytes) {
    uchardet_t ud = uchardet_new();
    uchardet_handle_data(ud, bytes.data(), bytes.size());
    uchardet_data_end(ud);
    std::string name = uchardet_get_charset(ud) ? uchardet_get_charset(ud) : "";
    uchardet_delete(ud);
    if (name.empty()) return "utf-8";
    return lower(name);
}

std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + utf8Path(path));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read " + utf8Path(path));
    return bytes;
}

std::string detectFileCode(const std::filesystem::path& path) { return detectEncoding(readFileBytes(path)); }

std::u32string decodeText(std::string_view bytes) {
    if (bytes.empty()) return {};
    std::string enc = detectEncoding(bytes);
    // Byte-order marks name their encoding whatever the detector says.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") enc = "utf-8";
    else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") enc = "utf-16le";
    else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") enc = "utf-16be";
    if (enc == "ascii") enc = "utf-8";
    std::string utf8;
    bool ok = platform::decodeToUtf8(enc, bytes, utf8);
    if (!ok) return normaliseLineEnds(text::fromUtf8DropInvalid(bytes));
    std::u32string out = text::fromUtf8(utf8);
    if (!out.empty() && out.front() == 0xFEFF) out.erase(out.begin());
    return normaliseLineEnds(std::move(out));
}

std::u32string getTextfileContent(const std::filesystem::path& path) { return decodeText(readFileBytes(path)); }

bool encodeText(std::u32string_view textIn, std::string_view encodingIn, std::string& out) {
    std::u32string crlf;
    crlf.reserve(textIn.size() + textIn.size() / 16);
    for (char32_t c : textIn) {
        if (c == U'\n') crlf.push_back(U'\r');
        crlf.push_back(c);
    }
    std::string utf8 = text::toUtf8(crlf);
    std::string enc = lower(std::string(encodingIn));
    if (enc == "utf-8" || enc == "utf8") {
        out = std::move(utf8);
        return true;
    }
    std::string target;
    std::string prefix;
    if (enc == "utf-16") {
        target = "UTF-16LE";
        prefix = "\xFF\xFE";
    } else if (enc == "gb2312") target = "GB2312";
    else if (enc == "gbk") target = "GBK";
    else if (enc == "gb18030") target = "GB18030";
    else if (enc == "big5") target = "BIG5";
    else return false;
    std::string body;
    if (!platform::encodeFromUtf8(target, utf8, body)) return false;
    out = prefix + body;
    return true;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    return platform::writeFileAtomically(path, bytes);
}

bool saveTextFile(const std::filesystem::path& path, std::u32string_view text, std::string_view encoding) {
    std::string bytes;
    if (!encodeText(text, encoding, bytes)) return false;
    return writeFileAtomically(path, bytes);
}

void setOpenCommand(const std::string& command) {
    std::lock_guard lock(g_openMutex);
    g_openCommand = command;
}

bool openFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        std::cout << "openFile: no such file: " << utf8Path(path) << std::endl;
        return false;
    }
    std::string cmd;
    {
        std::lock_guard lock(g_openMutex);
        cmd = g_openCommand;
    }
    return platform::startDetached(cmd, utf8Path(std::filesystem::absolute(path, ec)));
}

bool isWebAddress(std::u32string_view address) {
    std::string a = lower(text::toUtf8(address));
    for (std::string_view scheme : {"http://", "https://", "ftp://"}) {
        if (a.size() > scheme.size() && a.compare(0, scheme.size(), scheme) == 0) {
            // No control characters or blanks inside an address handed to the browser.
            for (unsigned char c : a)
                if (c < 0x21 || c == 0x7F) return false;
            return true;
        }
    }
    return false;
}

bool openWebPage(std::u32string_view address) {
    if (!isWebAddress(address)) {
        std::cout << "openWebPage: refused, not a web address: " << text::toUtf8(address) << std::endl;
        return false;
    }
    std::string cmd;
    {
        std::lock_guard lock(g_openMutex);
        cmd = g_openCommand;
    }
    return platform::startDetached(cmd, text::toUtf8(address));
}

} // namespace quenlor::publicMethods
