#pragma once
// The commands of quenlor-cli; each takes the arguments after its name and returns the
// exit code (or throws CliError).
#include "base/programfolders.h"

#include <string>
#include <vector>

namespace quenlor::cli {

using Args = std::vector<std::string>;

int cmdRead(const Args& args);
int cmdWrite(const Args& args);
int cmdMarkup(const Args& args);
int cmdCfhtml(const Args& args);
int cmdClipboard(const Args& args);
int cmdConvert(const Args& args);
int cmdStage(const Args& args);
int cmdNumeral(const Args& args);
int cmdText(const Args& args);
int cmdLinks(const Args& args);
int cmdDedup(const Args& args);
// The default export template is read from the program's resources.
int cmdExport(const Args& args, const ProgramFolders& folders);

} // namespace quenlor::cli
