#pragma once
// The "HTML Format" clipboard entry (CF_HTML): decoding and encoding.
#include "clipboard/backend.h"

#include <string>

namespace quenlor::clipboard {

class HtmlClipboard;

} // namespace quenlor::clipboard
