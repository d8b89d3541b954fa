/*
 * Gives a block of processing one fixed copy of the parameters, indexed by param::Index, so a
 * value cannot change halfway through the block.
 */
#pragma once

#include "shared/ParameterTable.h"

#include <array>
#include <atomic>
#include <cmath>

namespace cindral
{

/** The parameters' plain values, read once at the top of a block. */
struct BlockParameters
{
    std::array<float, kNumParameters> values {};

    // Relaxed loads make each value whole but do not tie them together: a block may see one of two
    // simultaneous changes. A null entry reads as 0.
    static BlockParameters read (const std::array<std::atomic<float>*, kNumParameters>& cache) noexcept
    {
        BlockParameters p;
        for (size_t i = 0; i < p.values.size(); ++i)
            p.values[i] = cache[i] != nullptr ? cache[i]->load (std::memory_order_relaxed) : 0.0f;
        return p;
    }

    /** Every parameter at its table default. */
    static BlockParameters defaults() noexcept
    {
        BlockParameters p;
        for (size_t i = 0; i < p.values.size(); ++i)
            p.values[i] = kParamSpecs[i].defaultValue;
        return p;
    }

    float operator[] (param::Index index) const noexcept  { return values[(size_t) index]; }
    bool isOn (param::Index index) const noexcept         { return values[(size_t) index] >= 0.5f; }
    // Rounds, since a stored choice may be slightly off: 1.9999 gives 2, where truncation would
    // give 1.
    int choice (param::Index index) const noexcept        { return (int) std::lround (values[(size_t) index]); }
};

} // namespace cindral
