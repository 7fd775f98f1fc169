#include "cli/cliutil.h"
#include "cli/commands.h"

namespace quenlor::cli {

int cmdConvert(const Args&) { throw failure("not available yet"); }
int cmdStage(const Args&) { throw failure("not available yet"); }

} // namespace quenlor::cli
