#pragma once
// Emphasis markup of status messages and tooltips: a span between two "@1" markers is
// style 1 (red), between two "@2" markers style 2 (blue).
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::markup {

enum class Style { Plain = 0, Empha1 = 1, Empha2 = 2 };

struct Run {
    Style style = Style::Plain;
    std::u32string text;
    bool operator==(const Run&) const = default;
};

// Runs of a status message: spans may cross line breaks.
std::vector<Run> parse(std::u32string_view message);
// Runs of a tooltip text: a span never crosses a line break.
std::vector<Run> parseTooltip(std::u32string_view message);

} // namespace quenlor::markup
