#pragma once

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Width with bass mono on the mixed signal, and the correlation meter. */
class StereoStage
{
public:
    void prepare (double sampleRate);

    /** Back to the state prepare leaves: width 1, no bass-mono design, meters cleared. */
    void reset();

    /** 0 folds to mono, 1 leaves the image alone, 2 doubles the side signal. */
    void setWidth (float width);

    /** Side content below the corner becomes mono; off below 20 Hz. */
    void setBassMono (float cornerHz);

    /** Channels 0 and 1 are the stereo pair; a one-channel block is only metered. */
    void process (juce::dsp::AudioBlock<float> block);

    float getCorrelation() const noexcept { return correlation; }
    bool hasSignal() const noexcept { return signalPresent; }

private:
    void applyWidth (float* left, float* right, size_t numSamples) noexcept;
    void measureStereo (const float* left, const float* right, size_t numSamples) noexcept;
    void measureMono (const float* samples, size_t numSamples) noexcept;
    void publishCorrelation() noexcept;

    juce::dsp::IIR::Filter<float> sideHighPass;
    bool bassMonoOn = false;
    float bassMonoCornerHz = 0.0f;
    double sampleRate = 44100.0;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> widthRamp { 1.0f };
    float correlationCoefficient = 0.0f;
    float powerCoefficient = 0.0f;

    float sumLR = 0.0f, sumLL = 0.0f, sumRR = 0.0f, power = 0.0f;
    float correlation = 1.0f;
    bool signalPresent = false;
};

} // namespace cindral
