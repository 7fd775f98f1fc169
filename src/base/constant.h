#pragma once
// The one place for file and table names, shared value lists and character sets.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace quenlor::constant {

// The folder of the running executable (symbolic links resolved), the current working
// directory when that comes out empty. Read once, at start-up, by the window program and by
// quenlor-cli, which decide the program's folders from it (ProgramFolders); nothing else
// asks for it.
std::filesystem::path STR_SELF_PATH();

inline constexpr std::string_view STR_IMAGES_DIR = "images";
inline constexpr std::string_view STR_CONVER_CODE = "UTF-8";
inline constexpr std::string_view STR_SOFTWARE_NAME = "Quenlor";
inline constexpr std::string_view STR_VERSION_NUMBER = "V1.0.0";
inline constexpr std::string_view STR_PUBLICATION_DATE = "2022年7月14日";
inline constexpr std::string_view STR_COLOR_BACKGROUP_TABLE = "#CCCCCC";

inline constexpr std::string_view STR_SETUP_DB = "system.db";
inline constexpr std::string_view STR_SETUP_TABLE = "setup";
inline constexpr std::string_view STR_SCREEN_TABLE = "screen";
inline constexpr std::string_view STR_DATADASS_CREATE_TABLE_SETUP =
    "CREATE TABLE IF NOT EXISTS setup (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, value TEXT)";
inline constexpr std::string_view STR_DATADASS_CREATE_TABLE_SCREEN =
    "CREATE TABLE IF NOT EXISTS screen (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
    "expression TEXT, extraction TEXT, password TEXT, excLocat INTEGER, pwLocat INTEGER, "
    "domain TEXT, remarks INTEGER, sort INTEGER, note TEXT)";

inline constexpr int INT_RECORD_COUNT = 15;
inline constexpr int INT_MAIN_WINDOW_WIDTH = 685;
inline constexpr int INT_MAIN_WINDOW_HEIGHT = 550;

inline constexpr std::string_view STR_AUTO_SAVE_TEXT_FILE = "record.txt";
inline constexpr std::string_view STR_AUTO_SAVE_EXCEL_FILE = "record.xlsx";
inline constexpr std::string_view STR_HTML_TEMPLATE_FILE = "Template.html";
inline constexpr std::string_view STR_README_FILENAME = "readme.txt";
inline constexpr std::string_view STR_EMREAD_FILENAME = "meread.txt";
// Written beside the executable by the Windows installer: the folder is an installed
// program, whose data lives in the user's data folder (base/datafolder.h).
inline constexpr std::string_view STR_INSTALLED_MARKER = "installed.txt";

// Value lists of the rule fields (link tab and rule editor).
inline constexpr std::array<std::string_view, 3> LIST_STR_COMBOBOX_LOCAT = {"自动", "链接前", "链接后"};
inline constexpr std::array<std::string_view, 8> LIST_STR_COMBOBOX_REMARKS = {"无",     "前一行", "前两行", "前三行",
                                                                              "后一行", "后两行", "后三行", "名称"};
// Suggested keyword sets of the extraction-code and password boxes.
inline constexpr std::array<std::string_view, 5> LIST_STR_COMBOBOX_EXTRACTION_CODE = {
    "", "提取码|密码", "提取密码|提取码|密码", "提取码", "密码"};
inline constexpr std::array<std::string_view, 5> LIST_STR_COMBOBOX_PASSWORD = {"", "解压|密码", "解压密码|密码|解压",
                                                                               "解压密码", "密码"};

// Markers of the export template.
inline constexpr std::array<std::string_view, 7> LIST_STR_HTML_INFOS = {"[@INDEX]", "[@LINK]",   "[@CODE]",  "[@NOTE]",
                                                                        "[@TYPE]",  "[@LOOP->]", "[@<-LOOP]"};

// Character sets of the width and escape conversions (defined in charsets.cpp).
extern const std::array<std::u32string_view, 6> LIST_STR_HTML_CHARS;
extern const std::array<std::u32string_view, 6> LIST_STR_HTML_ESCAPE_NAMES;
extern const std::array<std::u32string_view, 6> LIST_STR_HTML_ESCAPE_CODES;
extern const std::u32string_view STR_FULL_ANGLE_NUMBER;
extern const std::u32string_view STR_FULL_ANGLE_LETTER01;
extern const std::u32string_view STR_FULL_ANGLE_LETTER02;
extern const std::u32string_view STR_FULL_ANGLE_HYPERLINK;
extern const std::u32string_view STR_FULL_ANGLE_CONNECT;
extern const std::u32string_view STR_FULL_ANGLE_PUNCTUATION;
extern const std::u32string_view STR_HALF_ANGLE_PUNCTUATION;

} // namespace quenlor::constant
