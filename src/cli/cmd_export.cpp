#include "cli/cliutil.h"
#include "cli/commands.h"

namespace quenlor::cli {

int cmdExport(const Args&) { throw failure("not available yet"); }

} // namespace quenlor::cli
