#include "linkcapture/exportactions.h"

namespace quenlor {

std::filesystem::path getExportFilepath(Host&, QWidget*, int) { return {}; }
void export2Text(Host&, QWidget*, const std::vector<linkcapture::LinkRow>&) {}
void saveExcelFile(Host&, QWidget*, const std::vector<linkcapture::LinkRow>&) {}
void export2HTML(Host&, QWidget*, const std::vector<linkcapture::LinkRow>&) {}
void showSavedMessage(Host&, const QString&, const std::filesystem::path&) {}

} // namespace quenlor
