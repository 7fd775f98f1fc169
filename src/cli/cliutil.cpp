#include "cli/cliutil.h"

#include "base/strings.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#endif

namespace quenlor::cli {

ArgParser::ArgParser(const std::vector<std::string>& args, std::set<std::string> flags, std::set<std::string> valued) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            std::string name = a.substr(2);
            std::optional<std::string> inlineValue;
            auto eq = name.find('=');
            if (eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
            if (flags.count(name)) {
                if (inlineValue) throw usageError("option --" + name + " takes no value");
                flagsSeen_.insert(name);
            } else if (valued.count(name)) {
                if (inlineValue)
                    values_[name].push_back(*inlineValue);
                else if (i + 1 < args.size())
                    values_[name].push_back(args[++i]);
                else
                    throw usageError("option --" + name + " needs a value");
            } else {
                throw usageError("unknown option --" + name);
            }
        } else {
            positional_.push_back(a);
        }
    }
}

bool ArgParser::has(const std::string& flag) const { return flagsSeen_.count(flag) > 0; }

std::optional<std::string> ArgParser::value(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end() || it->second.empty()) return std::nullopt;
    return it->second.back();
}

std::vector<std::string> ArgParser::values(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? std::vector<std::string>{} : it->second;
}

std::optional<long long> ArgParser::intValue(const std::string& name, long long lo, long long hi) const {
    auto v = value(name);
    if (!v) return std::nullopt;
    try {
        size_t used = 0;
        long long n = std::stoll(*v, &used);
        if (used != v->size() || n < lo || n > hi) throw std::out_of_range("range");
        return n;
    } catch (const std::exception&) {
        throw usageError("--" + name + " must be a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi));
    }
}

std::vector<std::string> commandLine(int argc, char** argv) {
#ifdef _WIN32
    (void)argc, (void)argv;
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    int n = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
    std::vector<std::string> out;
    for (int i = 1; wide && i < n; ++i)
        out.push_back(text::toUtf8(text::fromUtf16(reinterpret_cast<const char16_t*>(wide[i]))));
    if (wide) LocalFree(wide);
    return out;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

std::filesystem::path pathArg(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::FILE* openFileArg(const std::string& utf8) {
#ifdef _WIN32
    return _wfopen(pathArg(utf8).c_str(), L"rb");
#else
    return std::fopen(utf8.c_str(), "rb");
#endif
}

namespace {
// Whether the open file is a regular file (its size is known; not a directory or a pipe).
bool isRegularFile(std::FILE* f) {
#ifdef _WIN32
    struct _stat64 st;
    return _fstat64(_fileno(f), &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat st;
    return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
#endif
}
} // namespace

std::string readInput(const std::optional<std::string>& file) {
    const bool stdinput = !file || *file == "-";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned(stdinput ? nullptr : openFileArg(*file), &std::fclose);
    if (!stdinput && !owned) throw failure("cannot read " + *file);
    std::FILE* in = stdinput ? stdin : owned.get();
    const std::string unreadable = "cannot read " + (stdinput ? std::string("standard input") : *file);
    // Read in large blocks straight into the string: a file's is sized to the file at once
    // (one read fills it), standard input's grows by doubling.
    std::string out;
    std::size_t used = 0;
    if (!stdinput && isRegularFile(in) && std::fseek(in, 0, SEEK_END) == 0) {
        const long end = std::ftell(in);
        if (std::fseek(in, 0, SEEK_SET) != 0) throw failure(unreadable);
        if (end > 0) out.resize(static_cast<std::size_t>(end) + 1);
    }
    for (;;) {
        if (used == out.size()) out.resize(std::max<std::size_t>(2 * out.size(), 1u << 20));
        const std::size_t got = std::fread(out.data() + used, 1, out.size() - used, in);
        used += got;
        if (got == 0) break;
    }
    if (std::ferror(in)) throw failure(unreadable);
    out.resize(used);
    return out;
}

std::u32string readInputText(const std::optional<std::string>& file) { return text::fromUtf8(readInput(file)); }

void writeOutput(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void writeOutput(const std::u32string& t) { writeOutput(text::toUtf8(t)); }

std::string recordLine(const std::vector<std::u32string>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += '\t';
        out += text::escapeField(text::toUtf8(fields[i]));
    }
    out += '\n';
    return out;
}

std::string jsonString(const std::u32string& s) {
    std::string out = "\"";
    for (char32_t c : s) {
        switch (c) {
        case U'"': out += "\\\""; break;
        case U'\\': out += "\\\\"; break;
        case U'\n': out += "\\n"; break;
        case U'\r': out += "\\r"; break;
        case U'\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
                out += buf;
            } else {
                out += text::toUtf8(std::u32string(1, c));
            }
        }
    }
    return out + "\"";
}

std::string jsonRecords(const std::vector<std::string>& names, const std::vector<std::vector<std::u32string>>& rows) {
    std::string out = "[";
    for (size_t r = 0; r < rows.size(); ++r) {
        out += r ? ",\n {" : "\n {";
        for (size_t f = 0; f < names.size() && f < rows[r].size(); ++f) {
            if (f) out += ", ";
            out += jsonString(text::fromUtf8(names[f])) + ": " + jsonString(rows[r][f]);
        }
        out += "}";
    }
    out += rows.empty() ? "]\n" : "\n]\n";
    return out;
}

std::vector<std::vector<std::u32string>> parseRecords(const std::string& input, std::size_t fieldCount) {
    std::vector<std::vector<std::u32string>> rows;
    forEachRecord(input, fieldCount, [&](const std::vector<std::string_view>& fields) {
        auto& row = rows.emplace_back();
        row.reserve(fields.size());
        for (std::string_view f : fields) row.push_back(text::fromUtf8(text::unescapeField(f)));
    });
    return rows;
}

bool helpRequested(const std::vector<std::string>& args, const std::string& text) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            writeOutput(text);
            return true;
        }
    return false;
}

} // namespace quenlor::cli
