#pragma once
// Cleaning, interception and numbering of captured text.
#include <string>

namespace quenlor::textcapture {

} // namespace quenlor::textcapture
