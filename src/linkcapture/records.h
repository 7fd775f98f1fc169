#pragma once
// How a record's fields are written, on every capture road: the password in front of the
// remarks, and the bound on the remarks of one capture. Used by the engine only.
#include "base/strings.h"
#include "linkcapture/engine.h"
#include "linkcapture/facts.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace quenlor::linkcapture::detail {

// A password goes into the remarks, in front of the lines, written so.
inline constexpr std::u32string_view kPasswordOpen = U"解压密码：【", kPasswordClose = U"】";

inline void appendPassword(std::u32string& out, const Code& password) {
    if (password.found()) out.append(kPasswordOpen).append(password.text).append(kPasswordClose);
}
inline void appendPassword(std::string& out, const Code& password) {
    if (!password.found()) return;
    text::appendUtf8(out, kPasswordOpen);
    text::appendUtf8(out, password.text);
    text::appendUtf8(out, kPasswordClose);
}
inline std::size_t passwordLength(const Code& password) {
    return password.found() ? kPasswordOpen.size() + password.text.size() + kPasswordClose.size() : 0;
}

// Whether a link's name says nothing of the link, its code or its password (a remark never
// repeats them).
template <class S> bool namesNothingElse(const S& name, const S& link, const S& code, const S& password) {
    for (const S* s : {&link, &code, &password})
        if (!s->empty() && name.find(*s) != S::npos) return false;
    return true;
}
inline bool namesNothingElse(std::u32string_view name, std::u32string_view link, std::u32string_view code,
                             std::u32string_view password) {
    return namesNothingElse<std::u32string_view>(name, link, code, password);
}

// The characters of the remarks of one capture, counted as they are written (from several
// threads at once): add is false once they pass INT_REMARKS_TOTAL.
class RemarksCap {
public:
    bool add(std::size_t chars) { return total_.fetch_add(chars) + chars <= INT_REMARKS_TOTAL; }

private:
    std::atomic<std::size_t> total_{0};
};

} // namespace quenlor::linkcapture::detail
