#pragma once

#include <juce_core/juce_core.h>

namespace cindral::tools
{

/** How each sample of a file is stored: 16 or 24-bit integers, or 32-bit floating point. */
enum class SampleDepth
{
    Int16,
    Int24,
    Float32
};

inline int bitsOf (SampleDepth depth)
{
    return depth == SampleDepth::Int16 ? 16 : depth == SampleDepth::Int24 ? 24 : 32;
}

/** As --bits names it: "16", "24" or "32f". */
inline juce::String describe (SampleDepth depth)
{
    return depth == SampleDepth::Float32 ? "32f" : juce::String (bitsOf (depth));
}

} // namespace cindral::tools
