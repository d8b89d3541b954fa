#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace cindral
{

/** Three-curve waveshaper with a DC blocker, run on the oversampled block.

    The zovaz amount crossfades a biased tanh (warm, even harmonics), an asymmetric
    exponential clip and a folded sine, and raises the drive in front of them. Amount and
    drive glide over ramps whose length is fixed for the highest oversampled rate, so they
    step once per oversampled sample whatever factor is in use. The crossfade is chosen from
    the amount's ramp once per block and glides from one block's choice to the next in short
    chunks. */
class Saturator
{
public:
    struct CurveWeights
    {
        float a = 1.0f, b = 0.0f, c = 0.0f;
    };

    /** Drive in dB for a zovaz amount: linear up to 18 dB, then easing towards 21 dB. */
    static float driveDb (float amount) noexcept;

    /** Equal-power crossfade weights of the three curves for a zovaz amount. */
    static CurveWeights curveWeights (float amount) noexcept;

    /** How many samples the shaping loops work on per vector instruction: four, or the most the
        processor has. Both give the same samples. */
    enum class VectorLanes { four, widest };

    /** Whether this processor can shape eight samples per instruction. */
    static bool hasEightLanes() noexcept;

    void prepare (double rampRate, int numChannels, VectorLanes lanes = VectorLanes::widest);
    void reset();
    void setZovaz (float amount);

    /** Whether the drive is still gliding towards the last amount set: its curve is then chosen
        run by run. */
    bool isGliding() const noexcept { return zovazRamp.isSmoothing(); }
    void process (juce::dsp::AudioBlock<float> oversampledBlock);

private:
    struct DcBlockerState
    {
        float previousInput = 0.0f, previousOutput = 0.0f;
    };

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void setRampsWithoutRamping() noexcept;

    Ramp zovazRamp, driveRamp;
    float zovaz = 0.0f;
    float curvesChosenFor = 0.0f;
    std::vector<DcBlockerState> dcBlockers;
    float dcBlockerCoefficient = 1.0f;
    bool shapeEightLanes = false;
};

} // namespace cindral
