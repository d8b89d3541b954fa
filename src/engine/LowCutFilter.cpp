#include "engine/LowCutFilter.h"

#include "engine/HighPassDesign.h"

namespace cindral
{

void LowCutFilter::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    filters.resize ((size_t) juce::jmax (1, numChannels));
    for (auto& filter : filters)
        highpass::prepareSecondOrder (filter);
    reset();
}

void LowCutFilter::reset()
{
    for (auto& filter : filters)
        filter.reset();
    cornerHz = 0.0f;
}

void LowCutFilter::process (juce::dsp::AudioBlock<float> block, float lowcutFreq)
{
    if (! highpass::isOn (lowcutFreq))
    {
        reset();
        return;
    }

    if (highpass::needsRedesign (lowcutFreq, cornerHz))
        redesign (lowcutFreq);

    // The framework's filter sets state values within 1e-8 of zero to zero after every run,
    // which keeps a decaying tail out of denormals.
    const auto numChannels = juce::jmin (block.getNumChannels(), filters.size());
    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        auto channel = block.getSingleChannelBlock (ch);
        filters[ch].process (juce::dsp::ProcessContextReplacing<float> (channel));
    }
}

void LowCutFilter::redesign (float newCornerHz) noexcept
{
    cornerHz = newCornerHz;
    const auto coefficients = highpass::design (sampleRate, cornerHz);
    for (auto& filter : filters)
        *filter.coefficients = coefficients;
}

} // namespace cindral
