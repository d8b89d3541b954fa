#pragma once

#include "plugin/CindralProcessor.h"
#include "ui/controls/ChoiceStrip.h"
#include "ui/controls/CindralKnob.h"
#include "ui/controls/GlassButton.h"
#include "ui/controls/ValueBubble.h"
#include "ui/core/AnimationManager.h"
#include "ui/core/UIContext.h"
#include "ui/editor/ChassisPainting.h"
#include "ui/panels/FooterBar.h"
#include "ui/panels/LfoPanel.h"
#include "ui/panels/RoosterHero.h"
#include "ui/panels/SettingsOverlay.h"
#include "ui/panels/ShapeStrip.h"
#include "ui/panels/SpectrumPanel.h"
#include "ui/panels/StereoPanel.h"
#include "ui/panels/TopNav.h"

#include <array>
#include <memory>

namespace cindral
{

/** The plug-in window: a fixed logical canvas of 1200 x 748 (1200 x 460 in the simple layout)
    scaled uniformly to the window, holding the module panels and the controls the editor owns,
    laid out from one table, over a painted chassis. The scale is kept with the instance's state
    and, for instances that have none yet, in the user's "interface.xml". */
class CindralEditor : public juce::AudioProcessorEditor
{
public:
    explicit CindralEditor (CindralProcessor& processorToEdit);
    ~CindralEditor() override;

    void setSimpleMode (bool on, bool resize);
    bool isSimpleMode() const noexcept { return simpleMode; }

    /** The largest scale that fits the main display, not capped at 2. */
    float maxDisplayScale() const;
    float getEditorScale() const noexcept { return editorScale; }

    /** ROLL: a new reproducible Scatter arrangement, as one undo step. */
    void rollScatterSeed();

    void showSettings();
    ui::SettingsOverlay& getSettingsOverlay() noexcept { return *settingsOverlay; }
    const ui::ValueBubble& getValueBubble() const noexcept { return valueBubble; }
    ui::TopNav& getTopNav() noexcept { return *topNav; }
    ui::SpectrumPanel& getSpectrumPanel() noexcept { return *spectrumPanel; }
    ui::RoosterHero& getRoosterHero() noexcept { return *roosterHero; }
    ui::ShapeStrip& getShapeStrip() noexcept { return *shapeStrip; }
    ui::LfoPanel& getLfoPanel() noexcept { return *lfoPanel; }
    ui::StereoPanel& getStereoPanel() noexcept { return *stereoPanel; }
    ui::FooterBar& getFooterBar() noexcept { return *footerBar; }
    juce::Component& getStage() noexcept { return stage; }
    ui::AnimationManager& getAnimations() noexcept { return animations; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseUp (const juce::MouseEvent& e) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    std::unique_ptr<juce::ComponentTraverser> createFocusTraverser() override;

private:
    int logicalHeight() const noexcept;
    juce::Rectangle<int> windowBoundsFor (float scale) const;
    void configureControls();
    void addControlsToStage();
    void attachReadouts();
    void updateConstrainer();
    void layOutChildren();
    void layOutSpectrumPanel();
    void followScatterAmount();

    /** Canvas to window: the scale, centred when the window's aspect differs from the canvas. */
    juce::AffineTransform canvasTransform() const;
    void repaintCanvasArea (juce::Rectangle<int> area);

    void paintBackdrop (juce::Graphics& g) const;
    void paintPlates (juce::Graphics& g) const;
    void paintCaptionsAndReadouts (juce::Graphics& g) const;
    void paintUnderline (juce::Graphics& g) const;
    /** The panels' wells and grids, painted once into the backdrop. */
    void paintPanelBackdropLayers (juce::Graphics& g) const;
    void paintVersionLine (juce::Graphics& g) const;
    void paintFrame (juce::Graphics& g) const;
    void paintKnobCaptions (juce::Graphics& g) const;
    juce::String formattedValue (int parameterIndex) const;
    /** A parameter's readout, its value formatted only when the repaint reaches it. */
    void drawParameterReadout (juce::Graphics& g, juce::Rectangle<int> area, int parameterIndex, bool active) const;

    CindralProcessor& cindralProcessor;
    ui::AnimationManager animations;
    ui::UIContext context;
    juce::Component stage;
    ui::ValueBubble valueBubble; // outlives every knob, which hides it as it goes
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    float editorScale = 1.4f;
    bool simpleMode = false;
    bool hasBeenOnScreen = false; // only a scale a user saw is worth keeping for the next editor
    ui::CachedBackdrop backdrop;

    std::unique_ptr<ui::TopNav> topNav;
    std::unique_ptr<ui::SpectrumPanel> spectrumPanel;
    std::unique_ptr<ui::RoosterHero> roosterHero;
    std::unique_ptr<ui::ShapeStrip> shapeStrip;
    std::unique_ptr<ui::LfoPanel> lfoPanel;
    std::unique_ptr<ui::StereoPanel> stereoPanel;
    std::unique_ptr<ui::FooterBar> footerBar;
    std::unique_ptr<ui::SettingsOverlay> settingsOverlay;

    std::unique_ptr<ui::CindralKnob> freqKnob, resonanceKnob, snapKnob, mixKnob;
    std::unique_ptr<ui::ChoiceStrip> drivePlaceStrip;
    std::unique_ptr<ui::GlassButton> deltaSwitch;
    std::unique_ptr<ui::ChoiceStrip> autoSnapStrip;
    std::unique_ptr<ui::CindralKnob> keyLowKnob, keyHighKnob, keySenseKnob;
    std::unique_ptr<ui::CindralKnob> scatterAmtKnob;
    std::unique_ptr<ui::GlassButton> scatterOnSwitch, rollButton;
    std::unique_ptr<ui::CindralKnob> lowcutKnob;
    std::unique_ptr<ui::GlassButton> diceButton;

    std::array<std::unique_ptr<juce::ParameterAttachment>, 5> readoutAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CindralEditor)
};

} // namespace cindral
