#include "cli/cliutil.h"
#include "cli/commands.h"

namespace quenlor::cli {

int cmdNumeral(const Args&) { throw failure("not available yet"); }
int cmdText(const Args&) { throw failure("not available yet"); }

} // namespace quenlor::cli
