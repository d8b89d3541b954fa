#include "PanelCases.h"

#include "EngineCases.h"

#include "plugin/CindralProcessor.h"
#include "ui/core/AnimationManager.h"
#include "ui/editor/EditorLayout.h"
#include "ui/panels/SpectrumPanel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace cindral::bench
{

namespace
{
    constexpr double kFrameSeconds = 1.0 / 30.0;
    constexpr float kEditorScale = 1.4f;
    constexpr int kSamplesPerFrame = (int) (kSampleRate * kFrameSeconds);

    /** A tone gliding up and down under a weaker one, so bands, peaks and labels move every frame. */
    class GlidingTones
    {
    public:
        void fill (std::vector<float>& samples) noexcept
        {
            for (auto& sample : samples)
            {
                const auto glideHz = 300.0 + 200.0 * std::sin (juce::MathConstants<double>::twoPi * 0.5 * time);
                glidePhase += juce::MathConstants<double>::twoPi * glideHz / kSampleRate;
                sample = (float) (0.4 * std::sin (glidePhase) + 0.1 * std::sin (juce::MathConstants<double>::twoPi * 1375.0 * time));
                time += 1.0 / kSampleRate;
            }
        }

    private:
        double time = 0.0, glidePhase = 0.0;
    };

    void spectrumPanelFrame (benchmark::State& state)
    {
        CindralProcessor processor;
        processor.prepareToPlay (kSampleRate, kBlockSize);
        ui::AnimationManager animations;
        ui::UIContext context { processor, processor.getParameters(), processor.getParameterCache(), animations };
        ui::SpectrumPanel panel (context, processor, processor.getVisualState());
        panel.setBounds (ui::layout::spectrumPanel.withZeroOrigin());

        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) panel.getWidth() * kEditorScale),
                           juce::roundToInt ((float) panel.getHeight() * kEditorScale), true);
        GlidingTones tones;
        std::vector<float> samples ((size_t) kSamplesPerFrame);
        const float* channels[] { samples.data() };

        for (auto _ : state)
        {
            state.PauseTiming();
            tones.fill (samples);
            processor.getInputAnalyser().push (channels, 1, kSamplesPerFrame);
            processor.getOutputAnalyser().push (channels, 1, kSamplesPerFrame);
            state.ResumeTiming();

            benchmark::DoNotOptimize (panel.animate (kFrameSeconds));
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
