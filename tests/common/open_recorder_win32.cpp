// The opener that tests hand files and addresses to on Windows: appends its argument (as
// UTF-8) and a line end to the file named (UTF-8) in "<this program>.log", then ends with
// the exit status written in "<this program>.exit" (0 when there is none).
#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string utf8(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string& s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) return 2;
    wchar_t self[32768];
    if (GetModuleFileNameW(nullptr, self, 32768) == 0) return 2;
    std::ifstream target(std::filesystem::path(std::wstring(self) + L".log"), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(target)), std::istreambuf_iterator<char>());
    std::ofstream out(std::filesystem::path(wide(log)), std::ios::binary | std::ios::app);
    out << utf8(argv[1]) << '\n';
    out.close();
    if (!out) return 1;
    int status = 0;
    std::ifstream wanted(std::filesystem::path(std::wstring(self) + L".exit"));
    wanted >> status;
    return status;
}
