#include "cli/cliutil.h"
#include "cli/commands.h"

namespace quenlor::cli {

int cmdCfhtml(const Args&) { throw failure("not available yet"); }
int cmdClipboard(const Args&) { throw failure("not available yet"); }

} // namespace quenlor::cli
