/*
 * Builds the demo loop sample by sample: a sixteenth-step clock picks the drum hits and the bass
 * note, and the time since the step began drives the drum decays. One noise stream feeds both
 * snare and hat; its fixed seed, with all state local to the call, gives the same audio again for
 * the same sample rate.
 */
#include "DemoSignal.h"

#include <cmath>

namespace cindral::tools
{

namespace
{
    constexpr double kSeconds = 10.0;
    constexpr double kBpm = 174.0;
    constexpr double kTwoPi = juce::MathConstants<double>::twoPi;

    // Sixteenth-step patterns over one bar.
    constexpr bool kKickSteps[16]  { 1,0,0,0, 0,0,0,0, 0,0,1,0, 0,0,0,0 };
    constexpr bool kSnareSteps[16] { 0,0,0,0, 1,0,0,0, 0,0,0,0, 1,0,0,1 };
    // Bass notes per quarter of a two-bar phrase, as semitones above E1.
    constexpr int kBassNotes[8] { 0, 0, 3, 5, 0, 0, 7, 5 };
    constexpr double kBassRootHz = 41.2;

    // A linear congruential generator that relies on 32-bit wrap-around. The low 8 bits, the least
    // random ones, are dropped; the other 24 map to -1 up to just below 1.
    struct Noise
    {
        juce::uint32 state = 0x1234567u;
        float next() noexcept
        {
            state = state * 1664525u + 1013904223u;
            return (float) ((state >> 8) & 0xffffff) / 8388608.0f - 1.0f;
        }
    };

    double saw (double phase) noexcept { return 2.0 * (phase - std::floor (phase)) - 1.0; }
}

juce::AudioBuffer<float> makeDemoSignal (double sampleRate)
{
    const auto numSamples = (int) (kSeconds * sampleRate);
    const auto samplesPerStep = sampleRate * 60.0 / kBpm / 4.0;

    juce::AudioBuffer<float> out (2, numSamples);
    Noise noise;
    double kickPhase = 0.0, bassPhaseA = 0.0, bassPhaseB = 0.0;
    float hatState = 0.0f, bassLowPass = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        // At 48 kHz a step lasts 4137.93 samples, so sample 50000 sits at 12.083: step 12, 7.2 ms
        // in, quarter 3, a bass note of 55 Hz.
        const auto stepPosition = (double) i / samplesPerStep;
        const auto step = (int) stepPosition % 16;
        const auto sinceStep = (stepPosition - std::floor (stepPosition)) * samplesPerStep / sampleRate;
        const auto quarter = ((int) stepPosition / 4) % 8;

        double kick = 0.0;
        if (kKickSteps[step])
        {
            const auto frequency = 50.0 + 110.0 * std::exp (-sinceStep * 30.0);
            // The pitch falls from 160 towards 50 Hz, so the phase is summed per sample; the reset
            // below starts the next hit at a zero crossing.
            kickPhase += frequency / sampleRate;
            kick = std::sin (kTwoPi * kickPhase) * std::exp (-sinceStep * 9.0);
        }
        else
        {
            kickPhase = 0.0;
        }

        const auto white = noise.next();
        const auto snare = kSnareSteps[step]
                               ? (0.6 * white + 0.4 * std::sin (kTwoPi * 190.0 * sinceStep)) * std::exp (-sinceStep * 18.0)
                               : 0.0;

        // Subtracting this low-passed noise from the noise itself leaves the highs; odd steps
        // decay faster.
        hatState = 0.5f * hatState + 0.5f * white;
        const auto hat = (white - hatState) * std::exp (-sinceStep * (step % 2 == 0 ? 60.0 : 90.0));

        const auto bassHz = kBassRootHz * std::pow (2.0, kBassNotes[quarter] / 12.0);
        bassPhaseA += bassHz / sampleRate;
        bassPhaseB += bassHz * 1.007 / sampleRate;
        const auto bassRaw = (float) (0.5 * (saw (bassPhaseA) + saw (bassPhaseB)));
        bassLowPass += 0.04f * (bassRaw - bassLowPass);

        const auto centre = 0.45 * kick + 0.3 * snare + 0.35 * bassLowPass;
        out.setSample (0, i, (float) (centre + 0.12 * hat));
        out.setSample (1, i, (float) (centre + 0.08 * hat));
    }

    return out;
}

} // namespace cindral::tools
