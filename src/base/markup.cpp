#include "base/markup.h"

#include "base/strings.h"

#include <algorithm>

namespace quenlor::markup {

namespace {

bool markerAt(std::u32string_view s, std::size_t i) {
    return i + 1 < s.size() && s[i] == U'@' && (s[i + 1] == U'1' || s[i + 1] == U'2');
}

std::vector<Run> split(std::u32string_view s, bool stopAtLineBreak) {
    std::vector<Run> runs;
    std::u32string plain;
    auto flushPlain = [&] {
        if (!plain.empty()) runs.push_back({Style::Plain, std::move(plain)});
        plain.clear();
    };
    std::size_t i = 0;
    while (i < s.size()) {
        if (markerAt(s, i)) {
            char32_t digit = s[i + 1];
            // The closing marker leaves at least one character of content.
            std::size_t close = std::u32string_view::npos;
            for (std::size_t j = i + 2; j + 1 < s.size(); ++j) {
                if (stopAtLineBreak && text::isLineBreak(s[j])) break;
                if (j >= i + 3 && s[j] == U'@' && s[j + 1] == digit) {
                    close = j;
                    break;
                }
            }
            if (close != std::u32string_view::npos) {
                flushPlain();
                runs.push_back(
                    {digit == U'1' ? Style::Empha1 : Style::Empha2, std::u32string(s.substr(i + 2, close - i - 2))});
                i = close + 2;
                continue;
            }
        }
        // No span opens here: the character is plain and the search goes on behind it.
        plain += s[i];
        ++i;
    }
    flushPlain();
    return runs;
}

} // namespace

std::vector<Run> parse(std::u32string_view message) { return split(message, false); }

std::vector<Run> parseTooltip(std::u32string_view message) { return split(message, true); }

std::string_view styleName(Style s) {
    switch (s) {
    case Style::Empha1: return "Empha1";
    case Style::Empha2: return "Empha2";
    default: return "plain";
    }
}

std::u32string stripMarkers(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (markerAt(text, i)) {
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

int countMarkers(std::u32string_view text) {
    int n = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (markerAt(text, i)) {
            ++n;
            ++i;
        }
    return n;
}

int realLen(std::u32string_view line) {
    int w = 0;
    for (char32_t c : stripMarkers(line)) w += (c >= 32 && c <= 126) ? 1 : 2;
    return w;
}

TextInfo textInfo(std::u32string_view text) {
    TextInfo info;
    for (const auto& line : text::splitLines(text)) {
        ++info.lines;
        info.width = std::max(info.width, realLen(line));
    }
    return info;
}

} // namespace quenlor::markup
