/*
 * Delays audio in place by a fractional number of samples, using a power-of-two ring per channel
 * and a first-order recursion. Buffers are sized in prepare, setDelay splits the delay into tap
 * and coefficient, and process reads both. All channels share one write index, so it moves once
 * per sample frame.
 */
#include "engine/DryDelay.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace cindral
{

namespace
{
    // Below this fraction the allpass would sit near its pole; a sample of the whole delay
    // moves into the fraction instead (as JUCE's Thiran delay line does).
    constexpr float kSmallestFraction = 0.618f;
}

void DryDelay::prepare (int maximumDelaySamples, int numChannels)
{
    maximumDelay = juce::jmax (3, maximumDelaySamples);
    // The older tap reaches wholeDelay + 1 back, and masking needs a power of two: a maximum of 3
    // gives 8.
    size = juce::nextPowerOfTwo (maximumDelay + 2);
    mask = size - 1;
    history.assign ((size_t) (size * juce::jmax (1, numChannels)), 0.0f);
    lastOutput.assign ((size_t) juce::jmax (1, numChannels), 0.0f);
    reset();
}

void DryDelay::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    std::fill (lastOutput.begin(), lastOutput.end(), 0.0f);
    writeIndex = 0;
}

void DryDelay::setDelay (float delaySamples) noexcept
{
    const auto delay = juce::jlimit (0.0f, (float) maximumDelay, delaySamples);
    wholeDelay = (int) std::floor (delay);
    fraction = delay - (float) wholeDelay;

    if (fraction < kSmallestFraction && wholeDelay >= 1)
    {
        // 10.3 becomes 9 whole plus 1.3, so the coefficient is -0.3 / 2.3, about -0.13.
        ++fraction;
        --wholeDelay;
    }

    allpass = (1.0f - fraction) / (1.0f + fraction);
}

void DryDelay::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    numChannels = juce::jmin (numChannels, (int) lastOutput.size());
    const auto hasFraction = fraction != 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto newer = (writeIndex - wholeDelay) & mask;
        const auto older = (newer - 1) & mask;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* line = history.data() + (size_t) ch * (size_t) size;
            // Written before the taps are read, so a whole delay of 0 returns the current sample.
            line[writeIndex] = channels[ch][i];

            auto& last = lastOutput[(size_t) ch];
            const auto output = hasFraction ? line[older] + allpass * (line[newer] - last) : line[newer];
            last = output;
            channels[ch][i] = output;
        }

        writeIndex = (writeIndex + 1) & mask;
    }
}

} // namespace cindral
