#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace cindral
{

/** Five peak bands whose arrangement is drawn from a seed.

    The same seed always gives the same frequencies, gains and widths, so a preset that stores
    the seed sounds the same on every machine; the amount scales every band's gain. */
class ScatterEq
{
public:
    static constexpr int kNumBands = 5;

    /** One band as drawn from a seed, before the frequency is fitted to the sample rate. */
    struct BandShape
    {
        float freqHz;
        float gainDb;
        float q;
    };

    /** A pure function of its arguments: amount 0..1 scales the gain, nothing else. */
    static BandShape drawBand (int seed, int bandIndex, float amount) noexcept;

    void prepare (double sampleRate, int numChannels);
    void reset();

    /** Once per block, with the plain values of scatterOn, scatterAmt and scatterSeed. */
    void update (float scatterOn, float scatterAmount, float scatterSeed);

    /** Recomputes the bands from the stored seed and amount into the filters' own coefficients. */
    void design();

    /** Filters the block when the amount is above 0.0001; otherwise leaves it alone. */
    void process (juce::dsp::AudioBlock<float> block);

private:
    using Filter = juce::dsp::IIR::Filter<float>;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    struct Band
    {
        std::vector<Filter> filters;
        Coefficients::Ptr coefficients;
    };

    std::array<Band, kNumBands> bands;
    double sampleRate = 44100.0;
    float amount = 0.0f;
    int seed = 1;
    bool dirty = true;
};

} // namespace cindral
