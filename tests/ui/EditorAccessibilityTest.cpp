/*
 * Drives a real editor window through its keyboard focus traversers and accessibility handlers,
 * and compares what they report with the component tree, the layout table and the processor's
 * parameters. The fixture opens the editor on the desktop, and tabSequence() walks the Tab order
 * that most tests start from. The order is checked against an independent tree walk, against
 * screen regions and against the screen reader's list. Two further tests give controls focus or
 * keys and look at the pixels, the host gestures and the undo history that result.
 */
#include "ui/UiTestSupport.h"
#include "ui/controls/ValueFormat.h"
#include "ui/editor/CindralEditor.h"
#include "ui/editor/EditorEnvironment.h"
#include "ui/editor/EditorLayout.h"
#include "ui/editor/InterfaceSettings.h"

#include <gtest/gtest.h>

#include <set>

namespace cindral
{
namespace
{

using ui::EditorEnvironment;

/** The editor as a keyboard or screen-reader user meets it: on the desktop, so that its
    components have accessibility handlers, opened against a known display. */
class EditorAccessibilityTest : public ::testing::Test
{
protected:
    // The settings file and the display both feed the scale an editor opens at, so they are fixed
    // before the editor is constructed. The editor must then be on the desktop and visible,
    // because a component that is not showing cannot take the keyboard focus.
    void SetUp() override
    {
        ui::interfaceSettingsFile().deleteFile();
        EditorEnvironment::current().mainDisplayArea = [] { return juce::Rectangle<int> (0, 0, 1920, 1040); };
        editor = std::make_unique<CindralEditor> (processor);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    // Order matters: closing an editor that was on the screen writes the interface settings file,
    // so the file is deleted after the editor has gone. Deleting it first would leave a scale
    // behind for the next test.
    void TearDown() override
    {
        editor.reset();
        EditorEnvironment::current() = EditorEnvironment::desktop();
        ui::interfaceSettingsFile().deleteFile();
    }

    /** The stops of the Tab key from the first, as the window hands the key on. */
    std::vector<juce::Component*> tabSequence()
    {
        // The first stop comes from the editor's own traverser, and each later one from the
        // traverser of the stop just reached, so a nested focus container would be honoured. The
        // walk ends when there is no next component; a traverser that wrapped round would keep
        // this loop running for ever.
        const auto traverser = editor->createKeyboardFocusTraverser();
        std::vector<juce::Component*> stops;
        for (auto* stop = traverser->getDefaultComponent (editor.get()); stop != nullptr;
             stop = stop->createKeyboardFocusTraverser()->getNextComponent (stop))
            stops.push_back (stop);
        return stops;
    }

    /** Every showing component in the window that wants the keyboard, found without the traverser. */
    static void collectFocusable (juce::Component& parent, std::set<juce::Component*>& found)
    {
        for (auto* child : parent.getChildren())
        {
            // Skipping a hidden child skips its whole subtree too, since a visible component
            // inside a hidden parent does not show.
            if (! child->isVisible())
                continue;
            if (child->getWantsKeyboardFocus())
                found.insert (child);
            // The search goes on below a child that takes the keyboard itself, so a focusable
            // control nested in another is still found.
            collectFocusable (*child, found);
        }
    }

    /** The screen's regions as the layout table draws them: 0 the top bar, 1 the left column,
        2 the centre, 3 the right column, 4 the rows below. */
    int screenRegion (juce::Component& component)
    {
        // The centre is converted to stage coordinates, in which the layout table is written, so
        // the result does not depend on the editor's scale.
        const auto centre = editor->getStage().getLocalArea (&component, component.getLocalBounds()).getCentre();
        if (ui::layout::topNav.contains (centre))
            return 0;
        for (int column = 0; column < 3; ++column)
            if (ui::layout::modulePlates[(size_t) column].bounds.contains (centre))
                return column + 1;
        // Whatever lies in neither the top bar nor one of the three plates counts as below,
        // including a control in a gap between plates.
        return 4;
    }

    // Gives null when no component has the tooltip; callers check for that before using the
    // result.
    juce::Component* withTooltip (const juce::String& tooltip)
    {
        return findWithTooltip (*editor, tooltip);
    }

    // Depth first: a child is tested before its own children, and its subtree before its next
    // sibling, so the first match in that order wins. Hidden components are matched as well.
    static juce::Component* findWithTooltip (juce::Component& parent, const juce::String& tooltip)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* client = dynamic_cast<juce::TooltipClient*> (child); client != nullptr && client->getTooltip() == tooltip)
                return child;
            if (auto* found = findWithTooltip (*child, tooltip))
                return found;
        }
        return nullptr;
    }

    // Names a component in failure messages. A tooltip client is described by its tooltip even if
    // that is empty; the component name is used for other components.
    static juce::String describe (juce::Component& component)
    {
        auto* client = dynamic_cast<juce::TooltipClient*> (&component);
        return client != nullptr ? client->getTooltip() : component.getName();
    }

    /** The parameter a control edits, -1 for a push button or a readout. */
    static int boundParameter (juce::Component& control)
    {
        if (auto* knob = dynamic_cast<ui::CindralKnob*> (&control))
            return knob->getParameterIndex();
        if (auto* strip = dynamic_cast<ui::ChoiceStrip*> (&control))
            return strip->getParameterIndex();
        if (auto* button = dynamic_cast<ui::GlassButton*> (&control))
            return button->getParameterIndex();
        // The mascot is tied to one fixed parameter, so its index is written here instead of being
        // asked for.
        if (dynamic_cast<ui::RoosterHero*> (&control) != nullptr)
            return param::zovaz;
        return -1;
    }

    // Declared before the editor, which is built on a reference to it, so that it is also
    // destroyed after the editor.
    CindralProcessor processor;
    std::unique_ptr<CindralEditor> editor;
};

// Checks the order twice: loosely by region in both layouts, then strictly against a list of
// landmark controls in the full layout.
TEST_F (EditorAccessibilityTest, TabGoesTopBarLeftColumnCentreRightColumnThenTheRowsBelowInBothLayouts)
{
    for (const auto simple : { false, true })
    {
        SCOPED_TRACE (simple ? "simple layout" : "full layout");
        editor->setSimpleMode (simple, true);
        const auto stops = tabSequence();

        std::set<juce::Component*> focusable;
        collectFocusable (*editor, focusable);
        // Comparing sets finds a control that Tab misses, but would hide a repeat; the size
        // comparison below catches that. With 15 focusable controls and one visited twice, the
        // sets agree while the sizes are 16 and 15.
        EXPECT_EQ (std::set<juce::Component*> (stops.begin(), stops.end()), focusable);
        EXPECT_EQ (stops.size(), focusable.size()) << "no control is visited twice";

        for (size_t i = 1; i < stops.size(); ++i)
        {
            // Several stops may share a region, so equal numbers pass; only a step back, such as
            // region 2 followed by region 1, fails.
            EXPECT_LE (screenRegion (*stops[i - 1]), screenRegion (*stops[i])) << "stop " << i;
            EXPECT_EQ (stops[i]->createKeyboardFocusTraverser()->getPreviousComponent (stops[i]), stops[i - 1])
                << "Shift+Tab walks back the same way, stop " << i;
        }
    }

    // The loop ends in the simple layout, which hides some of the landmarks below, so the full
    // layout has to be restored first.
    editor->setSimpleMode (false, true);
    const auto stops = tabSequence();
    // Today's editor-owned controls, in the order the eye reads them; panels add stops between.
    const std::vector<juce::Component*> landmarks {
        &editor->getTopNav().getSimpleModeButton(),
        withTooltip ("Settings"),
        withTooltip ("Where the heat is applied."),
        withTooltip ("How narrow the boost is. Higher Q, angrier bird."),
        withTooltip ("Off, place Frequency on the loudest resonance once, or keep it there as the note changes."),
        withTooltip ("Lowest frequency the note readout listens to."),
        &editor->getSpectrumPanel().getKeyReadout(),
        withTooltip ("Which part of the stereo image gets roasted. Side drives the edges and leaves the centre alone."),
        withTooltip ("Puts the transient back on the front of whatever just got cooked."),
        &editor->getRoosterHero(),
        withTooltip ("Hear only what the plugin is adding: the output minus the input."),
        withTooltip ("How extreme Scatter's peaks and dips are."),
        withTooltip ("Roll a new reproducible Scatter arrangement."),
        withTooltip ("Blend against the untouched signal. Latency-compensated, so it will not phase."),
        withTooltip ("High-pass corner, 0 to 400 Hz. Fully down is off."),
    };
    ASSERT_FALSE (stops.empty());
    EXPECT_EQ (stops.front(), landmarks.front());

    // Each search starts where the previous landmark was found. Other stops may lie in between,
    // but a landmark that comes too early is no longer ahead of `position`, and the search runs to
    // the end and fails.
    auto position = stops.begin();
    for (auto* landmark : landmarks)
    {
        ASSERT_NE (landmark, nullptr);
        position = std::find (position, stops.end(), landmark);
        ASSERT_NE (position, stops.end()) << "out of order: " << describe (*landmark);
    }
}

// Asking the overlay's traverser for the neighbours of the overlay itself gives its first and last
// stops: forwards the quality strip, backwards the close button.
TEST_F (EditorAccessibilityTest, TabFromTheOpenSettingsGoesIntoThemAndStaysThere)
{
    auto& overlay = editor->getSettingsOverlay();
    editor->showSettings();

    auto& strip = overlay.getQualityStrip();
    auto& render = overlay.getRenderStrip();
    auto& close = overlay.getCloseButton();
    EXPECT_EQ (overlay.createKeyboardFocusTraverser()->getNextComponent (&overlay), &strip);
    EXPECT_EQ (overlay.createKeyboardFocusTraverser()->getPreviousComponent (&overlay), &close);
    EXPECT_EQ (strip.createKeyboardFocusTraverser()->getNextComponent (&strip), &render);
    EXPECT_EQ (render.createKeyboardFocusTraverser()->getNextComponent (&render), &close);
    EXPECT_EQ (close.findKeyboardFocusContainer(), &overlay) << "the wrap after CLOSE stays in the overlay";
}

/** Pixels of the control that turn warm (ember) from one picture of it to the other. */
int pixelsTurnedWarm (const juce::Image& before, const juce::Image& after)
{
    // Red minus blue, from -255 to 255. A pixel counts when this grows by more than 60: grey (40,
    // 40, 40) has 0 and (200, 90, 40) has 160, so that change counts. Both pictures must have the
    // same size, as the loops use the later one's.
    const auto warmth = [] (juce::Colour c) { return (int) c.getRed() - (int) c.getBlue(); };
    int count = 0;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            count += warmth (after.getPixelAt (x, y)) > warmth (before.getPixelAt (x, y)) + 60 ? 1 : 0;
    return count;
}

// Every control that takes keys wears the editor's focus mark while it has them, so a keyboard
// user sees where Up, Down, Left, Right and Return will act.
TEST_F (EditorAccessibilityTest, EveryControlThatTakesKeysShowsTheFocusMarkWhileItHasThem)
{
    // Animations are settled first, so that a half-finished tween is not mistaken for the focus
    // mark. The picture is taken at double scale, which gives four pixels for each unit of area.
    const auto picture = [this] (juce::Component& control)
    {
        ui::test::settle (editor->getAnimations());
        return control.createComponentSnapshot (control.getLocalBounds(), true, 2.0f);
    };

    for (auto* control : tabSequence())
    {
        SCOPED_TRACE (describe (*control).toStdString());
        const auto unfocused = picture (*control);
        control->grabKeyboardFocus();
        ASSERT_TRUE (control->hasKeyboardFocus (false));
        const auto focused = picture (*control);
        juce::Component::unfocusAllComponents();

        // The oven's own flicker warms a few pixels from one picture to the next.
        constexpr int kMarkPixels = 40;
        EXPECT_GT (pixelsTurnedWarm (unfocused, focused), kMarkPixels);
        // A third picture, taken after the focus is dropped, is compared with the first, so a mark
        // that lingers fails here.
        EXPECT_LT (pixelsTurnedWarm (unfocused, picture (*control)), kMarkPixels) << "the mark goes with the focus";
    }
}

TEST_F (EditorAccessibilityTest, ScreenReaderMeetsTheControlsInTabOrderEachWithRoleTitleAndValue)
{
    auto* window = editor->getAccessibilityHandler();
    ASSERT_NE (window, nullptr);

    std::vector<juce::Component*> controls;
    // This list is not descended into. A focusable control that the window's handler does not list
    // itself would be absent from `controls` and fail the final comparison with the Tab order.
    for (auto* handler : window->getChildren())
    {
        auto& component = handler->getComponent();
        if (! component.getWantsKeyboardFocus())
            continue;

        controls.push_back (&component);
        const auto title = handler->getTitle();
        SCOPED_TRACE (title.toStdString());
        EXPECT_NE (handler->getRole(), juce::AccessibilityRole::unspecified);
        EXPECT_TRUE (title.isNotEmpty()) << describe (component);

        const auto role = handler->getRole();
        // Sliders, combo boxes and checkable controls must speak a value; whatever else takes the
        // keyboard is treated as a push button and must offer a press action.
        const auto hasValue = role == juce::AccessibilityRole::slider || role == juce::AccessibilityRole::comboBox
                              || handler->getCurrentState().isCheckable();
        if (hasValue)
        {
            ASSERT_NE (handler->getValueInterface(), nullptr);
            EXPECT_TRUE (handler->getValueInterface()->getCurrentValueAsString().isNotEmpty());
        }
        else
        {
            EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::press)) << "a push button presses";
        }

        // For a control bound to a parameter the spoken text must equal the formatted parameter
        // value. Combo boxes are left out here and only have to give some text, as checked above.
        if (const auto index = boundParameter (component); index >= 0 && role != juce::AccessibilityRole::comboBox)
            EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(),
                       ui::formatParameterValue (index, *processor.getParameters().getParameter (kParamSpecs[(size_t) index].id)));
    }

    EXPECT_EQ (controls, tabSequence());
}

TEST_F (EditorAccessibilityTest, KeysChangeEveryParameterThatHasAControlEachAsOneUndoStepTheHostSees)
{
    auto& undo = processor.getUndoManager();
    auto& tree = processor.getParameters();

    // The window's stops are collected before the settings open; the overlay's own controls are
    // then appended from its traverser.
    auto controls = tabSequence();
    editor->showSettings();
    for (auto* inOverlay : editor->getSettingsOverlay().createKeyboardFocusTraverser()->getAllComponents (&editor->getSettingsOverlay()))
        if (inOverlay->getWantsKeyboardFocus())
            controls.push_back (inOverlay);

    std::set<int> reached;
    for (auto* control : controls)
    {
        const auto index = boundParameter (*control);
        if (index < 0)
            continue;

        auto& parameter = *tree.getParameter (kParamSpecs[(size_t) index].id);
        const auto name = ui::parameterName (index);
        SCOPED_TRACE (name.toStdString());

        // The flush puts changes left from the previous control into the tree before a new
        // transaction starts. The seed edit then forms a separate, earlier step, so a key press
        // that failed to open its own transaction would show up under the wrong undo description.
        tree.copyState();
        undo.beginNewTransaction ("Earlier edit");
        auto& seed = *tree.getParameter ("scatterSeed");
        // Picks a target on the other side of the middle, so the edit is a real change: 0.3 goes
        // to 0.75, and 0.6 goes to 0.25.
        seed.setValueNotifyingHost (seed.getValue() < 0.5f ? 0.75f : 0.25f);
        tree.copyState();

        const auto before = parameter.getValue();
        ui::test::GestureLog host (processor);
        // The keys are tried in turn until one moves the value. A key that is handled without
        // changing anything, such as Right at the upper end of a range, lets the next one have its
        // try.
        for (const auto key : { juce::KeyPress::rightKey, juce::KeyPress::leftKey, juce::KeyPress::returnKey })
            if (ui::test::pressKey (*control, key) && parameter.getValue() != before)
                break;

        ASSERT_NE (parameter.getValue(), before) << "no key changed it";
        EXPECT_TRUE (host.hadCompleteGesture (parameter.getParameterIndex()));

        // Parameter changes reach the undo history through the tree, so they are flushed before
        // the description is read and the step undone.
        tree.copyState();
        EXPECT_TRUE (undo.getUndoDescription().equalsIgnoreCase (name)) << undo.getUndoDescription();
        undo.undo();
        EXPECT_NEAR (parameter.getValue(), before, 1.0e-5f) << "one undo takes back the key and only the key";
        reached.insert (index);
    }

    juce::StringArray withoutControl;
    // Collected in index order, so the expected list below has to follow the order of the
    // parameter table.
    for (int index = 0; index < kNumParameters; ++index)
        if (reached.count (index) == 0)
            withoutControl.add (kParamSpecs[(size_t) index].id);

    // The free rate's knob takes the synced rate's place only while DIVISION is free, which it
    // is not here, and ROLL draws a new scatter seed rather than setting one.
    EXPECT_EQ (withoutControl, juce::StringArray ({ "lfoRateHz", "scatterSeed" }));
}

} // namespace
} // namespace cindral
