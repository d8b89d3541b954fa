/*
 * Lays out knobs, buttons, choice strips and panels on one canvas, puts them into their visual
 * states and compares the picture with a stored reference image. The fixture owns the harness, the
 * canvas and the controls. Its add functions create a control, hand it to the canvas for placement
 * and set its look, and its build functions call them row by row. The canvas gets its size from
 * what was placed, so the test calls finish() after the rows, then settles the animations, then
 * renders one sheet with the canvas at single and at double scale.
 */
#include "ui/controls/ChoiceStrip.h"
#include "ui/controls/CindralKnob.h"
#include "ui/controls/GlassButton.h"
#include "ui/controls/GlassPanel.h"
#include "ui/design/DrawingHelpers.h"
#include "ui/UiTestSupport.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace cindral::ui
{
namespace
{

// Width kept free at the left for the row titles; the first cell starts right after it.
constexpr int kCaptionColumn = 96;
// Distance from one cell to the next. A control wider than this takes several columns, see
// place().
constexpr int kColumnWidth = 136;
constexpr int kCaptionHeight = 16;
constexpr int kMargin = 12;

// The looks a cell can show. Hover, Pressed and Focused come from events sent by applyState(),
// while Dimmed, Lit and Bipolar are set as properties by the add functions. A state that an add
// function does not handle leaves the control as in Rest.
enum class State
{
    Rest,
    Hover,
    Pressed,
    Focused,
    Dimmed,
    Lit,
    Bipolar
};

const char* stateName (State state)
{
    switch (state)
    {
        case State::Rest:    return "rest";
        case State::Hover:   return "hover";
        case State::Pressed: return "pressed";
        case State::Focused: return "focused";
        case State::Dimmed:  return "dimmed";
        case State::Lit:     return "lit";
        case State::Bipolar: return "bipolar";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that checks enum switches can point out a state added without a caption.
    return "";
}

/** A panel whose highlight the gallery can switch on, as a derived panel would. */
struct LitPanel : GlassPanel
{
    using GlassPanel::GlassPanel;
    // Starts the animation without waiting for it, so the picture depends on test::settle running
    // before render().
    void light() { lit.animateTo (1.0f, tokens().motion.settle); }
};

/** The canvas every control is placed on, with a caption over each cell and before each row. */
class Gallery : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.fillAll (tokens().colours.canvas);

        for (const auto& caption : captions)
        {
            g.setColour (caption.isRowTitle ? tokens().colours.textSecondary : tokens().colours.textTertiary);
            drawLabel (g, caption.text, caption.area, caption.isRowTitle ? TypeStyle::Control : TypeStyle::Micro,
                       juce::Justification::centredLeft);
        }
    }

    /** Starts a row of cells of this height under the previous one. */
    void beginRow (const juce::String& title, int cellHeight)
    {
        // The previous row has already fixed this position. The first row starts at 12; with cells
        // 134 high the next one starts at 12 + 16 + 134 + 12 = 174.
        rowTop = nextRowTop;
        column = 0;
        nextRowTop = rowTop + kCaptionHeight + cellHeight + kMargin;
        // The title sits one caption height below the row's top, level with the controls and not
        // with their captions.
        captions.push_back ({ title, juce::Rectangle<float> (kMargin, (float) rowTop + kCaptionHeight, kCaptionColumn, 16.0f), true });
    }

    // Puts a control in the next free cell of the current row, so beginRow() has to come first.
    // The canvas takes it as a child but does not own it; the caller keeps it alive.
    void place (juce::Component& control, const juce::String& caption, int width, int height)
    {
        const auto left = kCaptionColumn + column * kColumnWidth;
        captions.push_back ({ caption, juce::Rectangle<float> ((float) left, (float) rowTop, kColumnWidth, kCaptionHeight), false });
        control.setBounds (left, rowTop + kCaptionHeight, width, height);
        addAndMakeVisible (control);
        // Rounds up to whole columns: a width of 100 gives 235 / 136 = 1, a width of 172 gives 307
        // / 136 = 2.
        column += juce::jmax (1, (width + kColumnWidth - 1) / kColumnWidth);
        widest = juce::jmax (widest, left + width + kMargin);
    }

    // At least seven columns wide, 96 + 7 * 136 = 1048. The strip row goes further: its last strip
    // starts in column 8 at 1184, is 80 wide and with the margin makes the canvas 1276 wide. The
    // bottom margin is already part of nextRowTop.
    void finish() { setSize (juce::jmax (widest, kCaptionColumn + 7 * kColumnWidth), nextRowTop); }

private:
    struct Caption
    {
        juce::String text;
        juce::Rectangle<float> area;
        bool isRowTitle;
    };

    std::vector<Caption> captions;
    int rowTop = 0;
    int nextRowTop = kMargin;
    int column = 0;
    // Right edge of the furthest control so far plus the margin, taken over all rows.
    int widest = 0;
};

class ControlGalleryTest : public ::testing::Test
{
protected:
    // Sends the events straight to the control, so no real mouse or keyboard focus is needed. The
    // pointer goes to the centre of the local bounds, so the control must already have its size.
    // States without an event end in default and are the caller's work.
    template <typename Control>
    void applyState (Control& control, State state)
    {
        test::Pointer pointer (control);
        const auto centre = control.getLocalBounds().getCentre().toFloat();

        switch (state)
        {
            case State::Hover:   control.mouseEnter (pointer.event (centre, {})); break;
            case State::Pressed: control.mouseEnter (pointer.event (centre, {})); pointer.press (centre); break;
            case State::Focused: control.focusGained (juce::Component::focusChangedDirectly); break;
            default: break;
        }
    }

    // The knob is placed before applyState() reads its bounds. The returned reference stays valid
    // while more knobs are added, because the vector holds pointers and only those move when it
    // grows.
    CindralKnob& addKnob (int parameterIndex, CindralKnob::Size size, State state, int width, int height, bool labelArea)
    {
        auto& knob = *knobs.emplace_back (std::make_unique<CindralKnob> (harness.context, parameterIndex, size));
        knob.showsLabelArea = labelArea;
        knob.ringInset = labelArea ? 0.0f : 4.0f;
        gallery.place (knob, stateName (state), width, height);
        knob.setBipolar (state == State::Bipolar);
        knob.setActive (state != State::Dimmed);
        applyState (knob, state);
        return knob;
    }

    // The caption goes above the cell, the text onto the button. The component's bounds and its
    // face are sized separately, so a 48 by 28 face can belong to a 64 by 44 component.
    GlassButton& addButton (const juce::String& caption, const juce::String& text, int width, int height,
                            int faceWidth, int faceHeight, State state)
    {
        auto& button = *buttons.emplace_back (std::make_unique<GlassButton> (harness.animations));
        button.setText (text);
        button.setFaceSize (faceWidth, faceHeight);
        gallery.place (button, caption, width, height);
        button.enabled = state != State::Dimmed;
        button.setToggleState (state == State::Lit);
        applyState (button, state);
        return button;
    }

    // The fixed height of 36 matches the cell height of the strip row.
    ChoiceStrip& addStrip (const juce::String& caption, int parameterIndex, ChoiceStrip::Style style, int width)
    {
        auto& strip = *strips.emplace_back (std::make_unique<ChoiceStrip> (harness.context, parameterIndex, style));
        gallery.place (strip, caption, width, 36);
        return strip;
    }

    LitPanel& addPanel (const juce::String& caption, const juce::String& title, const juce::String& iconName)
    {
        auto& panel = *panels.emplace_back (std::make_unique<LitPanel> (harness.animations));
        panel.setTitle (title);
        panel.setIcon (iconName);
        gallery.place (panel, caption, 260, 150);
        return panel;
    }

    void buildKnobRows()
    {
        // The values are set before any knob exists. Five knobs of each size share freq, so among
        // those only the state differs.
        harness.setPlain (param::freq, 2400.0f);
        harness.setPlain (param::pitch, -7.0f);
        harness.setPlain (param::output, 6.0f);
        harness.setPlain (param::mix, 0.0f);

        gallery.beginRow ("KNOB", 134);
        for (const auto state : { State::Rest, State::Hover, State::Pressed, State::Focused, State::Dimmed })
            addKnob (param::freq, CindralKnob::Size::Large, state, 100, 134, true);
        addKnob (param::pitch, CindralKnob::Size::Large, State::Bipolar, 100, 134, true);
        addKnob (param::mix, CindralKnob::Size::Large, State::Rest, 100, 134, true);

        gallery.beginRow ("SMALL KNOB", 44);
        for (const auto state : { State::Rest, State::Hover, State::Pressed, State::Focused, State::Dimmed })
            addKnob (param::freq, CindralKnob::Size::Small, state, 44, 44, false);
        addKnob (param::output, CindralKnob::Size::Small, State::Bipolar, 44, 44, false);
        addKnob (param::pitch, CindralKnob::Size::Small, State::Bipolar, 44, 44, false);
    }

    void buildButtonRows()
    {
        gallery.beginRow ("KEY", 44);
        for (const auto state : { State::Rest, State::Hover, State::Pressed, State::Focused, State::Dimmed, State::Lit })
            addButton (stateName (state), "COPY", 64, 44, 48, 28, state);

        gallery.beginRow ("KEY VARIANTS", 44);
        // Variants start as ordinary buttons and are altered through the returned reference after
        // placement, which is early enough because nothing is drawn before render().
        auto& randomize = addButton ("emphasised", "RANDOMIZE", 172, 44, 124, 32, State::Rest);
        randomize.setIcon ("icon_dice.svg");
        randomize.emphasised = randomize.purpleAccent = true;
        randomize.showsIndicator = false;
        auto& simple = addButton ("flat lit", {}, 44, 44, 36, 36, State::Lit);
        simple.setIcon ("icon_simple.svg");
        simple.flat = true;
        simple.showsIndicator = false;
        addButton ("icon", {}, 44, 44, 32, 28, State::Rest).setIcon ("settings.svg");
        auto& dice = addButton ("purple lit", {}, 40, 44, 38, 30, State::Lit);
        dice.setIcon ("icon_dice.svg");
        dice.purpleAccent = true;
        dice.showsIndicator = false;
        auto& roll = addButton ("icon text", "ROLL", 72, 44, 64, 28, State::Hover);
        roll.setIcon ("icon_chaos.svg");
        roll.showsIndicator = false;

        gallery.beginRow ("SWITCH", 30);
        for (const auto state : { State::Rest, State::Hover, State::Pressed, State::Focused, State::Dimmed, State::Lit })
            addButton (stateName (state), "DELTA", 108, 30, 40, 22, state).setButtonStyle (GlassButton::Style::Switch);
        addButton ("small lit", {}, 44, 44, 24, 14, State::Lit).setButtonStyle (GlassButton::Style::Switch);
    }

    void buildStripRows()
    {
        gallery.beginRow ("CHOICE STRIP", 36);
        addStrip ("segmented", param::drivePlace, ChoiceStrip::Style::Segmented, 248);
        auto& stepper = addStrip ("stepper", param::pitchMode, ChoiceStrip::Style::Stepper, 156);
        // Near the right end of the 156 wide strip and halfway down its 36 pixels.
        test::Pointer (stepper).move ({ 150.0f, 18.0f });
        addStrip ("dropdown", param::lfoShape, ChoiceStrip::Style::Dropdown, 156);
        auto& hovered = addStrip ("dropdown hover", param::autoSnap, ChoiceStrip::Style::Dropdown, 248);
        test::Pointer (hovered).move ({ 20.0f, 18.0f });
        addStrip ("narrow", param::lfoShape, ChoiceStrip::Style::Dropdown, 80);
        // Changed after the strips were built, unlike the knob values, so both strips on lfoShape
        // are drawn with a value set after their creation.
        harness.setPlain (param::lfoShape, 5.0f);
    }

    void buildPanelRow()
    {
        gallery.beginRow ("GLASS PANEL", 150);
        addPanel ("rest", "MODULATION", "icon_motion.svg");
        auto& hovered = addPanel ("hover", "FREQUENCY TARGET", {});
        hovered.mouseEnter (test::Pointer (hovered).event ({ 10.0f, 10.0f }, {}));
        auto& lit = addPanel ("lit accent", "ZOVAZ ENGINE", "icon_destroy.svg");
        lit.accentTitle = true;
        lit.light();
    }

    // Draws the components twice instead of enlarging one picture, so the double scale shows real
    // detail. The sheet takes the doubled width and both heights; the space to the right of the
    // single-scale picture stays black.
    juce::Image render()
    {
        const auto area = gallery.getLocalBounds();
        const auto single = gallery.createComponentSnapshot (area, true, 1.0f);
        const auto doubled = gallery.createComponentSnapshot (area, true, 2.0f);

        juce::Image sheet (juce::Image::ARGB, doubled.getWidth(), single.getHeight() + doubled.getHeight(), true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colours::black);
        g.drawImageAt (single, 0, 0);
        g.drawImageAt (doubled, 0, single.getHeight());
        return sheet;
    }

    // Members are destroyed in reverse order, so the controls go first, while the canvas that
    // holds them as children and the harness whose context and animations they were given still
    // exist. Keep these two above the vectors.
    test::EditorHarness harness;
    Gallery gallery;
    std::vector<std::unique_ptr<CindralKnob>> knobs;
    std::vector<std::unique_ptr<GlassButton>> buttons;
    std::vector<std::unique_ptr<ChoiceStrip>> strips;
    std::vector<std::unique_ptr<LitPanel>> panels;
};

TEST_F (ControlGalleryTest, RendersEveryControlInItsStatesAtOneAndTwoTimes)
{
    buildKnobRows();
    buildButtonRows();
    buildStripRows();
    buildPanelRow();
    gallery.finish();
    // Has to come before render(): the lit panel is still on its way to 1 here.
    test::settle (harness.animations);

    EXPECT_TRUE (cindral::test::matchesReferenceImage (render(), "control-gallery"));
}

} // namespace
} // namespace cindral::ui
