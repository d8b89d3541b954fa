/*
 * Times full repaints of the rooster hero into an off-screen image, at two scales and with the
 * zovaz parameter at 0 and 100. Each benchmark sets the parameter, ticks the animations until they
 * settle and paints once untimed, and only then enters the timed loop. Nothing ticks inside the
 * loop, so every iteration paints the same state.
 */
#include "HeroCases.h"

#include "plugin/CindralProcessor.h"
#include "ui/panels/RoosterHero.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace cindral::bench
{

namespace
{
    constexpr int kHeroSize = 260;
    constexpr int kSettleTicks = 20;

    void paintHero (benchmark::State& state, float scale, float zovazPercent)
    {
        const juce::ScopedJuceInitialiser_GUI gui;
        CindralProcessor processor;
        ui::AnimationManager animations;
        ui::UIContext context { processor, processor.getParameters(), processor.getParameterCache(), animations };

        auto* zovaz = ui::findParameter (context, param::zovaz);
        // The host interface takes normalised values, so the plain percentage is converted first.
        zovaz->setValueNotifyingHost (zovaz->convertTo0to1 (zovazPercent));

        {
            ui::RoosterHero hero (context, processor.getVisualState());
            hero.setBounds (0, 0, kHeroSize, kHeroSize);
            for (int tick = 0; tick < kSettleTicks; ++tick)
                animations.tick (ui::AnimationManager::kMaximumTickSeconds);

            // The image has the scaled pixel size: 260 at 1.4 gives 364 a side, at 2.0 it gives
            // 520.
            const auto side = juce::roundToInt ((float) kHeroSize * scale);
            juce::Image image (juce::Image::ARGB, side, side, true);
            const auto paint = [&]
            {
                // A new context for each paint, so the scale transform does not accumulate.
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                hero.paintEntireComponent (g, false);
            };

            // The first paint decodes the sprite sheets and builds the glows, once per editor
            // session; what is measured is every paint after it.
            paint();
            for (auto _ : state)
                paint();
        }
    }
}

void registerHeroBenchmarks()
{
    // Yields names such as heroPaint/1.4/cold.
    for (const auto scale : { 1.4f, 2.0f })
        for (const auto& [heat, percent] : { std::pair { "cold", 0.0f }, std::pair { "hot", 100.0f } })
        {
            const auto name = "heroPaint/" + juce::String (scale, 1).toStdString() + "/" + heat;
            benchmark::RegisterBenchmark (name.c_str(), paintHero, scale, percent)->Unit (benchmark::kMicrosecond);
        }
}

} // namespace cindral::bench
