#pragma once

#include "ui/controls/ChoiceStrip.h"
#include "ui/controls/GlassButton.h"
#include "ui/controls/GlassPanel.h"
#include "ui/core/UIContext.h"

namespace cindral::ui
{

/** A dimmed layer over the whole editor with the oversampling quality, the quality of offline
    renders (bounces) and a CLOSE button. The
    editor shows it; CLOSE, a press outside the panel or Escape hide it again. While it is open
    the Tab key cycles through its own controls only, as in a dialog. */
class SettingsOverlay : public juce::Component
{
public:
    explicit SettingsOverlay (UIContext& context);
    ~SettingsOverlay() override;

    /** Makes the overlay visible in front of its siblings and gives it the keyboard. */
    void show();
    void hide();

    juce::Rectangle<int> getPanelBounds() const { return panel.getBounds(); }
    ChoiceStrip& getQualityStrip() noexcept { return qualityStrip; }
    ChoiceStrip& getRenderStrip() noexcept { return renderStrip; }
    GlassButton& getCloseButton() noexcept { return closeButton; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

private:
    GlassPanel panel;
    ChoiceStrip qualityStrip;
    ChoiceStrip renderStrip;
    GlassButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsOverlay)
};

} // namespace cindral::ui
