/*
 * Times one animation frame of the spectrum panel: a tick, then a paint into an image in memory.
 * The processor never processes a block here; each iteration instead pushes a frame's worth of
 * gliding tones straight into its input and output analysers. That happens with the timer paused,
 * so the tick has new audio to show while making the signal stays out of the figure.
 */
#include "PanelCases.h"

#include "EngineCases.h"

#include "plugin/CindralProcessor.h"
#include "support/TestSignals.h"
#include "ui/core/AnimationManager.h"
#include "ui/editor/EditorLayout.h"
#include "ui/panels/SpectrumPanel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace cindral::bench
{

namespace
{
    constexpr double kFrameSeconds = 1.0 / 30.0;
    constexpr float kEditorScale = 1.4f;
    constexpr int kSamplesPerFrame = (int) (kSampleRate * kFrameSeconds);

    void spectrumPanelFrame (benchmark::State& state)
    {
        CindralProcessor processor;
        processor.prepareToPlay (kSampleRate, kBlockSize);
        ui::AnimationManager animations;
        ui::UIContext context { processor, processor.getParameters(), processor.getParameterCache(), animations };
        ui::SpectrumPanel panel (context, processor, processor.getVisualState());
        panel.setBounds (ui::layout::spectrumPanel.withZeroOrigin());

        // Sized in scaled pixels, so it must use the same factor as the transform below or the
        // panel would not fit the image.
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) panel.getWidth() * kEditorScale),
                           juce::roundToInt ((float) panel.getHeight() * kEditorScale), true);
        test::GlidingTones tones (kSampleRate);
        std::vector<float> samples ((size_t) kSamplesPerFrame);
        const float* channels[] { samples.data() };

        for (auto _ : state)
        {
            state.PauseTiming();
            tones.fill (samples.data(), kSamplesPerFrame);
            processor.getInputAnalyser().push (channels, 1, kSamplesPerFrame);
            processor.getOutputAnalyser().push (channels, 1, kSamplesPerFrame);
            state.ResumeTiming();

            benchmark::DoNotOptimize (panel.animate (kFrameSeconds));
            // A new context for each frame, because addTransform accumulates: on a shared one the
            // scale would compound from frame to frame.
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (kEditorScale));
            panel.paintEntireComponent (g, false);
        }
    }
}

void registerPanelBenchmarks()
{
    benchmark::RegisterBenchmark ("spectrumPanel/tick+paint@1.4", spectrumPanelFrame)->Unit (benchmark::kMicrosecond);
}

} // namespace cindral::bench
