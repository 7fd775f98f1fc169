#pragma once
// Export formats of the link table and auto-save of both capture modes.
#include "linkcapture/linkrecord.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quenlor::linkcapture {

// Auto-save of text capture: record.txt in the folder (nothing written for empty text).
// False when writing failed.
bool autoSaveText(const std::filesystem::path& folder, const std::u32string& text, const std::string& encoding);
// Auto-save of link capture: record.xlsx (left untouched when there is no row).
bool autoSaveLinks(const std::filesystem::path& folder, const std::vector<LinkRow>& rows);
// The auto-save step of the capture dispatch: model 0 links, 1 text.
bool autoSaveCaptureDatas(const std::filesystem::path& folder, int model, const std::u32string& text,
                          const std::vector<LinkRow>& rows, const std::string& encoding);

} // namespace quenlor::linkcapture
