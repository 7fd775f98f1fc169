#include "ui/readme.h"

namespace quenlor {

void showReadmeIfPresent(const std::filesystem::path&) {}

} // namespace quenlor
