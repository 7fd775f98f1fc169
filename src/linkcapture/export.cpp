#include "linkcapture/export.h"

namespace quenlor::linkcapture {

bool autoSaveText(const std::filesystem::path&, const std::u32string&, const std::string&) { return true; }
bool autoSaveLinks(const std::filesystem::path&, const std::vector<LinkRow>&) { return true; }

} // namespace quenlor::linkcapture
