#pragma once
// Runs one fuzz input as a capture runs: under the capture budget. An input whose
// expressions outlast it is given up, as the capture would be.
#include "base/regex.h"

#include <cstddef>
#include <cstdint>

namespace quenlor::fuzz {

template <class F> int underCaptureBudget(F&& run, const std::uint8_t* data, std::size_t size) {
    const re::Budget budget;
    try {
        return run(data, size);
    } catch (const re::BudgetExceeded&) {
        return 0;
    }
}

} // namespace quenlor::fuzz
