#include "linkcapture/export.h"

namespace quenlor::linkcapture {

bool autoSaveText(const std::filesystem::path&, const std::u32string&, const std::string&) { return true; }
bool autoSaveLinks(const std::filesystem::path&, const std::vector<LinkRow>&) { return true; }
bool autoSaveCaptureDatas(const std::filesystem::path& folder, int model, const std::u32string& text,
                          const std::vector<LinkRow>& rows, const std::string& encoding) {
    return model == 1 ? autoSaveText(folder, text, encoding) : autoSaveLinks(folder, rows);
}

} // namespace quenlor::linkcapture
