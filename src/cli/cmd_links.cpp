#include "cli/cliutil.h"
#include "cli/commands.h"

namespace quenlor::cli {

int cmdLinks(const Args&) { throw failure("not available yet"); }
int cmdDedup(const Args&) { throw failure("not available yet"); }

} // namespace quenlor::cli
