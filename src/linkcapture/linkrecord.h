#pragma once
// A captured link and a row of the link table.
#include <cstddef>
#include <string>

namespace quenlor::linkcapture {

struct LinkRecord {
    std::size_t position = 0; // start of the link in the searched text
    std::u32string link, code, remarks, type;
    bool operator==(const LinkRecord&) const = default;
};

// A row of the link table: the position replaced by the running index.
struct LinkRow {
    long long index = 0;
    std::u32string link, code, remarks, type;
    bool operator==(const LinkRow&) const = default;
};

} // namespace quenlor::linkcapture
