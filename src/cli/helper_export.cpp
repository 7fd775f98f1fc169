// quenlor-cli-export: quenlor-cli's export, with the workbook writer.
#include "cli/run.h"

int main(int argc, char** argv) {
    using namespace quenlor::cli;
    return helperMain(argc, argv, {{"export", [](const Args& a, const std::filesystem::path& folder) {
                                        return cmdExport(a, foldersOf(folder));
                                    }}});
}
