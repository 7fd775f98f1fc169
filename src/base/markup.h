#pragma once
// Emphasis markup of status messages and tooltips: a span between two "@1" markers is
// style 1 (red), between two "@2" markers style 2 (blue).
//
// Spans are found from the left: a span opens at "@1" or "@2" and closes at the nearest
// later occurrence of the same marker that leaves at least one character between them.
// Markers do not nest (the other marker inside a span is content), and a marker that
// finds no partner is plain text.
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

// The style's name as the widgets know it: "plain", "Empha1", "Empha2".
std::string_view styleName(Style s);

// Tooltip measures: the text without any "@1"/"@2", the number of markers, and the
// lines with the display width of the widest (printable ASCII 1 unit, others 2).
std::u32string stripMarkers(std::u32string_view text);
int countMarkers(std::u32string_view text);
struct TextInfo {
    int lines = 0;
    int width = 0;
};
TextInfo textInfo(std::u32string_view text);
int realLen(std::u32string_view line);

} // namespace quenlor::markup
