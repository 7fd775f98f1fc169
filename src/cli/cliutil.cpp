#include "cli/cliutil.h"

#include "base/strings.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#endif

namespace quenlor::cli {

ArgParser::ArgParser(const std::vector<std::string>& args, std::set<std::string> flags,
                     std::set<std::string> valued) {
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
                if (inlineValue) values_[name].push_back(*inlineValue);
                else if (i + 1 < args.size()) values_[name].push_back(args[++i]);
                else throw usageError("option --" + name + " needs a value");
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

std::filesystem::path pathArg(const std::string& utf8) { return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())); }

std::FILE* openFileArg(const std::string& utf8) {
#ifdef _WIN32
    return _wfopen(pathArg(utf8).c_str(), L"rb");
#else
    return std::fopen(utf8.c_str(), "rb");
#endif
}

std::string readInput(const std::optional<std::string>& file) {
    if (!file || *file == "-") {
        std::string s((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        return s;
    }
    std::ifstream in(pathArg(*file), std::ios::binary);
    if (!in) throw failure("cannot read " + *file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
    size_t pos = 0, lineNo = 0;
    while (pos < input.size()) {
        size_t nl = input.find('\n', pos);
        std::string line = input.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? input.size() : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::u32string> fields;
        size_t s = 0;
        while (true) {
            size_t t = line.find('\t', s);
            fields.push_back(text::fromUtf8(text::unescapeField(line.substr(s, t == std::string::npos ? t : t - s))));
            if (t == std::string::npos) break;
            s = t + 1;
        }
        if (fields.size() != fieldCount)
            throw usageError("line " + std::to_string(lineNo) + ": expected " + std::to_string(fieldCount) +
                             " fields, found " + std::to_string(fields.size()));
        rows.push_back(std::move(fields));
    }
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
