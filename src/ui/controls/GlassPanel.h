#pragma once

#include "ui/controls/TintedIcon.h"
#include "ui/core/AnimatedComponent.h"
#include "ui/core/Tween.h"

namespace cindral::ui
{

/** A raised glass plate with a soft drop shadow, a slowly moving sheen, bevelled edges and an
    optional title row. The sheen steps in twelfths of a second whatever the clock's rate. */
class GlassPanel : public AnimatedComponent
{
public:
    explicit GlassPanel (AnimationManager& manager, int variant = 1);

    /** The title row's text, also the panel's accessible name; empty hides the row. */
    void setTitle (const juce::String& newTitle);

    /** An embedded 16 x 16 SVG drawn before the title; empty removes it. */
    void setIcon (const juce::String& assetName);

    /** Hovering raises the panel. */
    bool hoverHighlight = true;
    /** Title in the primary text colour and icon in ember instead of the secondary colour. */
    bool accentTitle = false;

    bool animate (double elapsedSeconds) override;
    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    /** A highlight amount a derived panel drives (0..1). */
    Tween lit;

private:
    bool advanceSheen (double elapsedSeconds);
    void paintShadow (juce::Graphics& g, juce::Rectangle<float> plate);
    void paintBody (juce::Graphics& g, const juce::Path& plateShape, juce::Rectangle<float> plate);
    void paintSheen (juce::Graphics& g, const juce::Path& plateShape, juce::Rectangle<float> plate);
    void paintRim (juce::Graphics& g, juce::Rectangle<float> plate);
    void paintTopHighlight (juce::Graphics& g, const juce::Path& plateShape, juce::Rectangle<float> plate);
    void paintTitleRow (juce::Graphics& g, float raise);

    const int variant;
    juce::String title;
    float titleWidth = 0.0f;
    TintedIcon icon;
    Tween hover;
    double sheenPhase = 0.25;
    double sheenAccumulator = 0.0;
    float sheenIntensity = 0.17f;
    float sheenOffset = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlassPanel)
};

} // namespace cindral::ui
