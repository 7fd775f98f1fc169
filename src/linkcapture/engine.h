#pragma once
// The link extraction engine.
#include "linkcapture/linkrecord.h"
#include "transform/stage.h"

#include <vector>

namespace quenlor::linkcapture {

struct LinkRule {
    std::u32string name, expression, domain, extraction, password;
    int excLocat = 0, pwLocat = 0, remarks = 0;
};

std::vector<LinkRecord> getHyperlinksInfo(const std::u32string& text, const LinkRule& rule,
                                          const transform::StageOptions& stage = {},
                                          transform::StageReport* report = nullptr);

} // namespace quenlor::linkcapture
