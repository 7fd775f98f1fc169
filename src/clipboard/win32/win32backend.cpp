#include "clipboard/win32/win32backend.h"

#include "base/platform.h"
#include "base/strings.h"

// After the module's headers: windows.h defines the error names as macros of the same value.
#include <windows.h>

#include <cstring>

namespace quenlor::clipboard {

namespace {

// The error of the last operation on this thread (GetLastError is not reliable after
// the module's own calls).
thread_local std::uint32_t tlsLastError = 0;

bool fail() {
    tlsLastError = GetLastError();
    return false;
}

// Copies bytes into a movable global block for SetClipboardData.
HGLOBAL globalCopy(const void* data, std::size_t size, std::size_t terminator) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size + terminator);
    if (!h) return nullptr;
    void* p = GlobalLock(h);
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    if (size) std::memcpy(p, data, size);
    std::memset(static_cast<char*>(p) + size, 0, terminator);
    GlobalUnlock(h);
    return h;
}

bool putGlobal(UINT format, HGLOBAL h) {
    if (!h) return fail();
    if (!SetClipboardData(format, h)) {
        tlsLastError = GetLastError();
        GlobalFree(h);
        return false;
    }
    tlsLastError = 0;
    return true;
}

// The calling thread's message-only window registered as a clipboard-format listener;
// removed and destroyed when the thread ends.
class ChangeWindow {
public:
    ChangeWindow() {
        static const wchar_t* kClass = L"QuenlorClipboardListener";
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassW(&wc); // fails harmlessly when another thread registered it first
        hwnd_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        listening_ = hwnd_ && AddClipboardFormatListener(hwnd_);
    }
    ~ChangeWindow() {
        if (listening_) RemoveClipboardFormatListener(hwnd_);
        if (hwnd_) DestroyWindow(hwnd_);
    }
    bool listening() const { return listening_; }
    // Takes every message queued for this thread; true when a clipboard update was among
    // them.
    bool drain() {
        bool updated = false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_CLIPBOARDUPDATE) updated = true;
            DispatchMessageW(&msg);
        }
        return updated;
    }

private:
    HWND hwnd_ = nullptr;
    bool listening_ = false;
};

ChangeWindow& changeWindow() {
    thread_local ChangeWindow window;
    return window;
}

} // namespace

Win32Backend::Win32Backend() : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

Win32Backend::~Win32Backend() {
    if (wake_) CloseHandle(wake_);
}

bool Win32Backend::waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) {
    ChangeWindow& window = changeWindow();
    if (!window.listening() || !wake_) return false;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
    while (true) {
        // The sequence number also catches a change made before the window listened.
        if (window.drain() || GetClipboardSequenceNumber() != seen) return true;
        ULONGLONG now = GetTickCount64();
        if (now >= deadline) return true;
        DWORD r = MsgWaitForMultipleObjects(1, reinterpret_cast<HANDLE*>(&wake_), FALSE,
                                            static_cast<DWORD>(deadline - now), QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) return true; // interrupted
        if (r == WAIT_FAILED) return false;
    }
}

void Win32Backend::interruptChangeWait() {
    if (wake_) SetEvent(wake_);
}

bool Win32Backend::open() {
    if (!OpenClipboard(nullptr)) return fail();
    tlsLastError = 0;
    return true;
}

bool Win32Backend::close() {
    SetLastError(0);
    if (!CloseClipboard()) return fail();
    tlsLastError = 0;
    return true;
}

std::uint32_t Win32Backend::lastError() const { return tlsLastError; }

std::optional<std::u32string> Win32Backend::getUnicodeText() {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        tlsLastError = 0;
        return std::nullopt;
    }
    SetLastError(0);
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    if (!h) {
        fail();
        return std::nullopt;
    }
    const auto* p = static_cast<const char16_t*>(GlobalLock(h));
    if (!p) {
        fail();
        return std::nullopt;
    }
    // Up to the terminating NUL, never beyond the block.
    std::size_t units = GlobalSize(h) / sizeof(char16_t);
    std::size_t n = 0;
    while (n < units && p[n] != 0) ++n;
    std::u32string text = text::fromUtf16(std::u16string_view(p, n));
    GlobalUnlock(h);
    tlsLastError = 0;
    return text;
}

std::vector<std::uint32_t> Win32Backend::formats() {
    std::vector<std::uint32_t> list;
    UINT f = 0;
    while (true) {
        SetLastError(0);
        f = EnumClipboardFormats(f);
        if (f == 0) break;
        list.push_back(f);
    }
    tlsLastError = GetLastError();
    return list;
}

std::uint32_t Win32Backend::registerFormat(const std::string& name) {
    UINT id = RegisterClipboardFormatW(platform::wideFromUtf8(name).c_str());
    tlsLastError = id ? 0 : GetLastError();
    return id;
}

std::optional<std::string> Win32Backend::getData(std::uint32_t format) {
    if (!IsClipboardFormatAvailable(format)) {
        tlsLastError = 0;
        return std::nullopt;
    }
    SetLastError(0);
    HANDLE h = GetClipboardData(format);
    if (!h) {
        fail();
        return std::nullopt;
    }
    const char* p = static_cast<const char*>(GlobalLock(h));
    if (!p) {
        fail();
        return std::nullopt;
    }
    std::string bytes(p, GlobalSize(h));
    GlobalUnlock(h);
    // The block may be larger than what was put; the trailing NULs are not content.
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    tlsLastError = 0;
    return bytes;
}

bool Win32Backend::setData(std::uint32_t format, const std::string& bytes) {
    return putGlobal(format, globalCopy(bytes.data(), bytes.size(), 1));
}

bool Win32Backend::empty() {
    if (!EmptyClipboard()) return fail();
    tlsLastError = 0;
    return true;
}

bool Win32Backend::setUnicodeText(const std::u32string& text) {
    std::u16string u = text::toUtf16(text);
    return putGlobal(CF_UNICODETEXT, globalCopy(u.data(), u.size() * sizeof(char16_t), sizeof(char16_t)));
}

std::uint64_t Win32Backend::sequenceNumber() { return GetClipboardSequenceNumber(); }

bool Win32Backend::ownedByThisProcess() {
    HWND owner = GetClipboardOwner();
    DWORD pid = 0;
    return owner && GetWindowThreadProcessId(owner, &pid) && pid == GetCurrentProcessId();
}

bool Win32Backend::isSecret() {
    // IsClipboardFormatAvailable needs no open clipboard.
    for (const char* name : {"ExcludeClipboardContentFromMonitorProcessing", "Clipboard Viewer Ignore"}) {
        UINT id = RegisterClipboardFormatW(platform::wideFromUtf8(name).c_str());
        if (id && IsClipboardFormatAvailable(id)) return true;
    }
    return false;
}

} // namespace quenlor::clipboard
