#include "ui/markup.h"

namespace quenlor::markup {

std::vector<Run> parse(std::u32string_view message) {
    // Placeholder until the status line is built: the whole message as one plain run.
    if (message.empty()) return {};
    return {Run{Style::Plain, std::u32string(message)}};
}

std::vector<Run> parseTooltip(std::u32string_view message) { return parse(message); }

} // namespace quenlor::markup
