#pragma once

#include "engine/StereoSection.h"

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** K-weighted mean square (the broadcast loudness pre-filter and RLB high-pass), averaged
    across one or two channels and smoothed cell by cell: a cell's samples may arrive in several
    runs, and only a completed cell moves the average. */
class LoudnessMeter
{
public:
    void prepare (double sampleRate);
    void reset();

    /** Adds the block's weighted samples to the current cell. */
    void measure (juce::dsp::AudioBlock<const float> block) noexcept;

    /** Folds the cell's mean into the running mean square, keeping `weight` of the past. */
    void completeCell (float weight) noexcept;

    float getMeanSquare() const noexcept { return meanSquare; }

private:
    void weighPiece (const float* left, const float* right, size_t length, bool stereo) noexcept;

    StereoSection shelf, highPass;
    float meanSquare = 0.0f;
    double cellSum = 0.0;
    size_t cellCount = 0;
};

} // namespace cindral
