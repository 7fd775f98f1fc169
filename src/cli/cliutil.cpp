#include "cli/cliutil.h"

#include "base/strings.h"
#include "cli/output.h"

#ifdef _WIN32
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

bool helpRequested(const std::vector<std::string>& args, const std::string& text) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            writeOutput(text);
            return true;
        }
    return false;
}

} // namespace quenlor::cli
