#pragma once
// The start-up notice window.
#include <filesystem>

namespace quenlor {

// Shows the notice when readme.txt exists in the folder; returns after it was closed.
void showReadmeIfPresent(const std::filesystem::path& programFolder);

} // namespace quenlor
