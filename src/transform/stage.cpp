#include "transform/stage.h"

namespace quenlor::transform {

// Identity until the stage is built.
std::u32string baseSetupChange(const std::u32string& text, int, const StageOptions&, StageReport*) { return text; }
std::u32string filterText(const std::u32string& text, const StageOptions&, StageReport*) { return text; }
std::u32string convertText(const std::u32string& text, const StageOptions&) { return text; }
std::u32string replaceText(const std::u32string& text, const StageOptions&, StageReport*) { return text; }

} // namespace quenlor::transform
