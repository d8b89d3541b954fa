#pragma once

#include "engine/VisualState.h"
#include "ui/controls/GlassPanel.h"
#include "ui/core/DevicePixelCache.h"
#include "ui/core/Tween.h"
#include "ui/core/UIContext.h"
#include "ui/panels/SpriteSheet.h"

#include <array>
#include <functional>
#include <memory>

namespace cindral::ui
{

/** What one heat value looks like: the amounts every layer of the oven reads. */
struct HeroLook
{
    float heat = 0.0f;
    float glow = 0.0f;      // the oven's light
    float hot = 0.0f;       // the upper half of the range
    float charring = 0.0f;  // bezel and trim colour
    float fire = 0.0f;      // the ring of flame around the spit
    float smoke = 0.0f;
    float steam = 0.0f;
    float tint = 0.0f;      // the bird's glowing underside

    /** The frame drawn fully, the one blended over it at `upperOpacity`, and the one tinted. */
    int lowerFrame = 0;
    int upperFrame = 0;
    float upperOpacity = 0.0f;
    int tintFrame = 0;

    /** Where the gauge's value arc ends, -132 (cold) to +132 degrees, clockwise from up. */
    float gaugeDegrees = -132.0f;

    juce::Colour ember;
    juce::Colour trim;

    static HeroLook forHeat (float heat, int frameCount);
};

/** The mascot oven at the centre of the editor and the large control for the zovaz amount.
    Everything it draws follows one number, the heat: the zovaz value, or while the LFO moves
    the zovaz, the amount in effect that the engine publishes. Its ambient motion steps 12
    times a second and only while the oven is warm, so a cold panel costs no repaints. */
class RoosterHero : public GlassPanel
{
public:
    RoosterHero (UIContext& context, VisualState& visualState);
    ~RoosterHero() override;

    /** A drag of this many pixels covers the whole range; with Shift, kFineDragPixels. */
    static constexpr float kFullRangeDragPixels = 260.0f;
    static constexpr float kFineDragPixels = 900.0f;

    float getHeat() const noexcept { return heat.current; }
    float getPhaseA() const noexcept { return phaseA; }
    const juce::String& getValueText() const noexcept { return valueText; }

    bool animate (double elapsedSeconds) override;
    juce::Rectangle<int> getRepaintArea() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    friend class HeroHandler;

    enum class Gesture
    {
        PartOfDrag,
        Complete
    };

    float normalisedValue() const;
    void setNormalised (float normalised, Gesture gesture);
    void beginUndoStep() const;
    void parameterChanged();
    float heatTarget() const;
    bool stepPhases (double elapsedSeconds);
    juce::Point<float> ovenCentre() const noexcept;

    /** Parts of the oven that change only with the heat. A settled panel keeps them rendered
        at device resolution and composites them between the parts that move each step. */
    enum class Layer
    {
        back,
        wheel,
        glow,
        upperHeater,
        lowerHeater,
        fittings,
        bird,
        glass
    };

    /** Whether the layers are ready for this look; they are rendered once the heat has settled. */
    bool refreshLayers (const HeroLook& look, const DevicePixelCache::Placement& placement);
    void sharpArtworkArrived();
    void paintOven (juce::Graphics& g, const HeroLook& look, const std::function<void (Layer, float)>& layer) const;
    void paintFromLayers (juce::Graphics& g, const HeroLook& look, const DevicePixelCache::Placement& placement);
    juce::Rectangle<float> layerArea (Layer which) const;
    void paintLayer (juce::Graphics& g, Layer which, const HeroLook& look, float opacity) const;

    juce::Point<float> spitCentre() const noexcept;
    juce::Point<float> smallBracketCentre() const noexcept;
    juce::Point<float> largeBracketCentre() const noexcept;
    void clipToChamber (juce::Graphics& g, float inset) const;
    float glowFlicker (const HeroLook& look) const;

    void paintBackPlate (juce::Graphics& g, const HeroLook& look) const;
    void paintChamber (juce::Graphics& g, const HeroLook& look) const;
    void paintDoor (juce::Graphics& g, const HeroLook& look) const;
    void paintWheelFace (juce::Graphics& g, const HeroLook& look) const;
    void paintVanes (juce::Graphics& g, const HeroLook& look) const;
    void paintWheelFront (juce::Graphics& g, const HeroLook& look) const;
    void paintWheelRings (juce::Graphics& g, const HeroLook& look) const;
    void paintGlow (juce::Graphics& g, const HeroLook& look, float flicker) const;
    /** A heating element: the bar and its caps, which change only with the heat, and the coil
        on it, which flickers. */
    struct Heater
    {
        float y = 0.0f;
        float threshold = 0.0f;
        int index = 0;
    };

    Heater heater (Layer which) const noexcept;
    juce::Rectangle<float> heaterBar (const Heater& element) const noexcept;
    void paintHeaterBar (juce::Graphics& g, const HeroLook& look, const Heater& element) const;
    void paintCoil (juce::Graphics& g, const HeroLook& look, const Heater& element) const;
    void paintFireRing (juce::Graphics& g, const HeroLook& look) const;
    void paintBrackets (juce::Graphics& g, const HeroLook& look) const;
    void paintBracket (juce::Graphics& g, const HeroLook& look, juce::Point<float> centre, bool large) const;
    void paintTray (juce::Graphics& g, const HeroLook& look) const;
    void paintBird (juce::Graphics& g, const HeroLook& look) const;
    void paintPlaceholder (juce::Graphics& g, const HeroLook& look) const;
    void paintHandles (juce::Graphics& g) const;
    void paintHandlePointers (juce::Graphics& g) const;
    void paintFocus (juce::Graphics& g) const;
    void paintSmokeAndSteam (juce::Graphics& g, const HeroLook& look) const;
    void paintGlass (juce::Graphics& g, const HeroLook& look) const;
    void paintBezelAndGauge (juce::Graphics& g, const HeroLook& look) const;

    UIContext& context;
    VisualState& visualState;
    juce::RangedAudioParameter* const parameter;
    juce::RangedAudioParameter* const lfoToZovaz;

    SpriteSheet sprite { "rooster_zovaz_24.png", 256, 256, 6, 4, 24 };
    const SpriteSheet bezel { "hero_bezel-v2.png", 240, 240, 1, 1, 1 };

    Tween displayValue, heat, pressGlow, focus;
    float phaseA = 0.0f;
    float phaseB = 0.38055557f;
    double phaseAccumulator = 0.0;
    bool onlyMotionStepped = false;

    juce::Point<float> pressPosition;
    float valueAtPress = 0.0f;
    bool dragging = false;

    juce::String valueText;

    std::array<DevicePixelCache, 8> layers;
    juce::Image composed; // the oven as the last paint from layers put it together

    // Declared last so it is destroyed first: its callback never reaches a half-destroyed panel.
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoosterHero)
};

} // namespace cindral::ui
