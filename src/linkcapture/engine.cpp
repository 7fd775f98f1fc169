#include "linkcapture/engine.h"

namespace quenlor::linkcapture {

std::vector<LinkRecord> getHyperlinksInfo(const std::u32string&, const LinkRule&, const transform::StageOptions&,
                                          transform::StageReport*) {
    return {};
}

} // namespace quenlor::linkcapture
