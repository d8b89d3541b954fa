/*
 * Draws a dimming layer with a centred panel that holds two choice strips and a close button. The
 * overlay starts hidden, and show() and hide() only toggle its visibility, so the same strips
 * serve every opening. The strips and the button are children of the panel and use its
 * coordinates, while the captions and the product line are painted by the overlay itself. A small
 * focus traverser keeps Tab and Shift+Tab inside, and Escape, the button or a press beside the
 * panel all end in hide().
 */
#include "ui/panels/SettingsOverlay.h"

#include "plugin/CindralProcessor.h"
#include "ui/design/DrawingHelpers.h"

#include <algorithm>

namespace cindral::ui
{

namespace
{
    constexpr int kPanelWidth = 400;
    constexpr int kPanelHeight = 316;
    // These boxes are relative to the panel's top left corner. Strips and button share the right
    // edge at 376 (24 + 352 and 256 + 120), which leaves the same 24 pixel margin on both sides of
    // the 400 wide panel.
    const juce::Rectangle<int> kQualityLabel { 24, 68, 352, 12 };
    const juce::Rectangle<int> kQualityStrip { 24, 84, 352, 44 };
    const juce::Rectangle<int> kRenderLabel { 24, 144, 352, 12 };
    const juce::Rectangle<int> kRenderStrip { 24, 160, 352, 44 };
    const juce::Rectangle<int> kCloseButton { 256, 232, 120, 44 };

    /** In the order of the processor's render choices, after "SAME". */
    ChoiceStrip::Setting renderQualitySetting (CindralProcessor& processor)
    {
        // The strip counts from 0, so the getter subtracts the processor's first value and the
        // setter adds it back: index 0 is kRenderSameAsQuality, index 1 the value after it.
        // Reordering the names would therefore change what is set. Both lambdas hold the processor
        // by reference, so it must outlive the strip.
        return { "Render quality",
                 { "SAME", "2X", "4X", "8X", "8X LINEAR" },
                 [&processor] { return processor.getRenderQuality() - CindralProcessor::kRenderSameAsQuality; },
                 [&processor] (int index) { processor.setRenderQuality (index + CindralProcessor::kRenderSameAsQuality); } };
    }
    constexpr int kProductLineGap = 12;
    constexpr int kProductLineHeight = 32;

    /** Tab from the overlay itself goes into it (Shift+Tab to its last control); a container of
        its own would otherwise hand the key on to the editor's controls behind it. */
    class IntoOverlayTraverser : public juce::KeyboardFocusTraverser
    {
    public:
        juce::Component* getNextComponent (juce::Component* current) override
        {
            return current->isKeyboardFocusContainer() ? getDefaultComponent (current)
                                                       : KeyboardFocusTraverser::getNextComponent (current);
        }

        juce::Component* getPreviousComponent (juce::Component* current) override
        {
            if (! current->isKeyboardFocusContainer())
                return KeyboardFocusTraverser::getPreviousComponent (current);

            const auto all = getAllComponents (current);
            // The list is in Tab order, so searching from its end finds the control that Shift+Tab
            // should land on. Components that refuse the keyboard, such as pure containers, are
            // passed over.
            const auto last = std::find_if (all.rbegin(), all.rend(), [] (auto* c) { return c->getWantsKeyboardFocus(); });
            return last != all.rend() ? *last : nullptr;
        }
    };
}

SettingsOverlay::SettingsOverlay (UIContext& contextToUse)
    : panel (contextToUse.animations),
      qualityStrip (contextToUse, param::oversample, ChoiceStrip::Style::Segmented),
      renderStrip (contextToUse, renderQualitySetting (contextToUse.processor), ChoiceStrip::Style::Segmented),
      closeButton (contextToUse.animations)
{
    panel.setTitle ("SETTINGS");
    panel.hoverHighlight = false;

    qualityStrip.setTooltip ("Oversampling factor. Higher is cleaner and costs more.");
    panel.addAndMakeVisible (qualityStrip);

    renderStrip.setTooltip ("Oversampling of offline renders (bounce, export). SAME renders at the quality above; "
                            "8X LINEAR keeps the phase of every frequency and adds latency.");
    panel.addAndMakeVisible (renderStrip);

    closeButton.setButtonStyle (GlassButton::Style::Key);
    closeButton.setText ("CLOSE");
    closeButton.showsIndicator = false;
    closeButton.onClick = [this] { hide(); };
    panel.addAndMakeVisible (closeButton);

    addAndMakeVisible (panel);
    setWantsKeyboardFocus (true);
    // This makes isKeyboardFocusContainer() true for the overlay, which the traverser tests to
    // tell the overlay from its controls.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle ("SETTINGS");
    setVisible (false);
}

SettingsOverlay::~SettingsOverlay() = default;

void SettingsOverlay::show()
{
    // The render quality is no parameter, so nothing tells the strip when a restored session
    // changed it.
    renderStrip.repaint();
    setVisible (true);
    toFront (true);

    // Only a component on screen can take the keyboard.
    if (isShowing())
        grabKeyboardFocus();
}

void SettingsOverlay::hide()
{
    setVisible (false);
}

void SettingsOverlay::paint (juce::Graphics& g)
{
    const auto& colours = tokens().colours;
    g.fillAll (colours.canvas.withMultipliedAlpha (0.72f));

    const auto panelBounds = panel.getBounds();
    const juce::Rectangle<int> productLine (panelBounds.getX(), panelBounds.getBottom() + kProductLineGap,
                                            panelBounds.getWidth(), kProductLineHeight);
    g.setColour (colours.textTertiary);
    drawLabel (g, "THE CINDRAL  ..  KELVANE DEZIZUVEDIV", productLine.toFloat(), TypeStyle::Micro,
               juce::Justification::centredTop);
}

void SettingsOverlay::paintOverChildren (juce::Graphics& g)
{
    // The panel is a child and would cover captions drawn in paint(), so they are drawn after it.
    // Their boxes are in panel coordinates and must be moved by the panel's position: in a 1000
    // wide overlay the panel starts at 300 and the captions at 324.
    g.setColour (tokens().colours.textSecondary);
    for (const auto& [text, area] : { std::pair { "QUALITY", kQualityLabel }, std::pair { "RENDER", kRenderLabel } })
        drawLabel (g, text, area.translated (panel.getX(), panel.getY()).toFloat(), TypeStyle::Micro,
                   juce::Justification::centredLeft);
}

void SettingsOverlay::resized()
{
    panel.setBounds (getWidth() / 2 - kPanelWidth / 2, getHeight() / 2 - kPanelHeight / 2, kPanelWidth, kPanelHeight);
    qualityStrip.setBounds (kQualityStrip);
    renderStrip.setBounds (kRenderStrip);
    closeButton.setBounds (kCloseButton);
}

void SettingsOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (! panel.getBounds().contains (e.getPosition()))
        hide();
}

bool SettingsOverlay::keyPressed (const juce::KeyPress& key)
{
    // The comparison includes modifier keys, so Escape with Shift held does not match. Returning
    // false lets JUCE offer the key to the parent components.
    if (key != juce::KeyPress (juce::KeyPress::escapeKey))
        return false;

    hide();
    return true;
}

std::unique_ptr<juce::ComponentTraverser> SettingsOverlay::createKeyboardFocusTraverser()
{
    return std::make_unique<IntoOverlayTraverser>();
}

std::unique_ptr<juce::AccessibilityHandler> SettingsOverlay::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::dialogWindow);
}

} // namespace cindral::ui
