#pragma once
// The folders the program works in, decided once at start-up (the window program's main and
// quenlor-cli) and handed to everything that reads or writes a file of its own.
#include "base/constant.h"

#include <filesystem>
#include <string_view>

namespace quenlor {

struct ProgramFolders {
    std::filesystem::path data;      // system.db, record.txt/.xlsx, readme.txt/meread.txt
    std::filesystem::path resources; // images/ with the export template Template.html

    // A portable folder keeps both beside the executable.
    static ProgramFolders portable(const std::filesystem::path& folder) { return {folder, folder}; }

    std::filesystem::path database() const { return data / name(constant::STR_SETUP_DB); }
    std::filesystem::path dataFile(std::string_view file) const { return data / name(file); }
    std::filesystem::path images() const { return resources / name(constant::STR_IMAGES_DIR); }
    std::filesystem::path image(std::string_view file) const { return images() / name(file); }

    bool operator==(const ProgramFolders&) const = default;

private:
    // File names are UTF-8 wherever they come from.
    static std::filesystem::path name(std::string_view utf8) { return std::u8string(utf8.begin(), utf8.end()); }
};

} // namespace quenlor
