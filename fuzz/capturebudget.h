#pragma once
// Runs one fuzz input as a capture runs: under the capture budget and the output cap. An
// input whose expressions outlast the budget, or whose result would pass the cap, is given
// up, as the capture would be.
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
    } catch (const text::OutputTooLarge&) {
        return 0;
    }
}

} // namespace quenlor::fuzz
