/*
 * Opens the editor on a processor, mostly without a window, and checks its size and scale, both
 * layouts, the settings overlay, undo, the host gestures and what it paints. The fixture replaces
 * the environment's display and page opener and removes the settings file, so that opening scales
 * are predictable and links are recorded instead of followed. Tests act through simulated pointers
 * and keys, then read the result back from the parameters, the component tree or the pixels.
 * Parameter edits have to be flushed to the tree before the undo history shows them. The repaint
 * tests play audio or drag, tick the animations and paint into a software peer, in that order.
 */
#include "support/EditorPlayback.h"
#include "support/ProcessorHarness.h"
#include "support/EditorRegions.h"
#include "support/ReferenceImage.h"
#include "support/SoftwarePeer.h"
#include "ui/UiTestSupport.h"
#include "ui/controls/ValueFormat.h"
#include "ui/editor/CindralEditor.h"
#include "ui/editor/EditorEnvironment.h"
#include "ui/editor/EditorLayout.h"
#include "ui/editor/InterfaceSettings.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

namespace cindral
{
namespace
{

using ui::EditorEnvironment;

const juce::Rectangle<int> kFullHdDisplay { 0, 0, 1920, 1040 };
// High enough for an editor at scale 2: that needs 748 x 2 = 1496 pixels, and 2160 - 80 = 2080 are
// available.
const juce::Rectangle<int> kLargeDisplay { 0, 0, 3840, 2160 };

/** Every editor here opens against a known display and browser, with no settings file left by
    an earlier test. */
class EditorTest : public ::testing::Test
{
protected:
    // Runs before an editor is opened, as the file and the display decide its opening scale. The
    // page opener captures the fixture, so TearDown() has to replace it before the fixture is
    // destroyed.
    void SetUp() override
    {
        ui::interfaceSettingsFile().deleteFile();
        useDisplay (kFullHdDisplay);
        EditorEnvironment::current().openPage = [this] (const juce::URL& page) { openedPages.add (page.toString (false)); };
    }

    void TearDown() override
    {
        EditorEnvironment::current() = EditorEnvironment::desktop();
        ui::interfaceSettingsFile().deleteFile();
    }

    // The area is captured by value because the function stays in the environment after this call
    // returns. Call this before openEditor(), since the opening scale is taken from it.
    static void useDisplay (juce::Rectangle<int> area)
    {
        EditorEnvironment::current().mainDisplayArea = [area] { return area; };
    }

    // The editor is not put on the desktop, so closing it writes no settings file. Its tweens are
    // run to their end, so that tests start from a still picture.
    std::unique_ptr<CindralEditor> openEditor()
    {
        auto editor = std::make_unique<CindralEditor> (processor);
        ui::test::settle (editor->getAnimations());
        return editor;
    }

    // `index` is one of the param:: constants, which also index the parameter table; it is not
    // range checked.
    juce::RangedAudioParameter& parameter (int index)
    {
        return *processor.getParameters().getParameter (kParamSpecs[(size_t) index].id);
    }

    // Reads the parameter in its own units, for example 0, 1 or 2 for the oversampling choice,
    // unlike the 0 to 1 value that setValueNotifyingHost() takes.
    float plain (int index)
    {
        return processor.getParameterCache()[(size_t) index]->load();
    }

    /** The stage's child whose tooltip is `tooltip`. */
    static juce::Component* findControl (CindralEditor& editor, const juce::String& tooltip)
    {
        // Looks at the stage's direct children only, hidden ones included; controls inside the
        // module panels are not found.
        for (auto* child : editor.getStage().getChildren())
            if (auto* client = dynamic_cast<juce::TooltipClient*> (child); client != nullptr && client->getTooltip() == tooltip)
                return child;

        // Records a failure without stopping the test, and the caller still receives null, so it
        // has to check before using the pointer.
        ADD_FAILURE() << "no control with the tooltip " << tooltip;
        return nullptr;
    }

    /** Hands parameter changes to the tree, which records them for undo. */
    void flushToTree()
    {
        processor.getParameters().copyState();
    }

    // Lets work that was posted to the message thread run before a test looks at its result.
    static void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Lives as long as the fixture, so several editors opened in one test share its parameters,
    // scale and layout mode.
    CindralProcessor processor;
    juce::StringArray openedPages;
};

struct ScaleCase
{
    const char* name;
    // Zero stands for an instance that has no scale of its own yet.
    float instanceScale;
    // No value means that there is no settings file at all. The text is kept as raw bytes, so a
    // case can hold bytes that are not valid text.
    std::optional<const char*> settingsText;
    juce::Rectangle<int> display;
    float expectedScale;
};

// The instance's scale comes first, then the file's, then one derived from the display. A scale
// that is not finite or not positive, or a file that cannot be read as the expected element, falls
// through to the next source. The display also caps the result: a stored 2 on a 720 pixel high
// screen becomes (720 - 80) / 748, about 0.856.
TEST_F (EditorTest, OpensAtTheScaleOfTheInstanceTheLastClosedEditorOrTheDisplay)
{
    const ScaleCase cases[] {
        { "display alone", 0.0f, std::nullopt, kFullHdDisplay, 1.1401f },
        { "instance scale wins", 1.25f, "<CindralInterface scale=\"0.9\"/>", kFullHdDisplay, 1.25f },
        { "file wins over the display", 0.0f, "<CindralInterface scale=\"1.2\"/>", kFullHdDisplay, 1.2f },
        { "malformed file", 0.0f, "<CindralInterface scale=\"1.2\"><<", kFullHdDisplay, 1.1401f },
        { "not text", 0.0f, "\xff\xfe<CindralInterface scale=\"1.2\"/>", kFullHdDisplay, 1.1401f },
        { "NaN in the file", 0.0f, "<CindralInterface scale=\"nan\"/>", kFullHdDisplay, 1.1401f },
        { "infinite scale in the file", 0.0f, "<CindralInterface scale=\"inf\"/>", kFullHdDisplay, 1.1401f },
        { "negative scale in the file", 0.0f, "<CindralInterface scale=\"-1\"/>", kFullHdDisplay, 1.1401f },
        { "another element", 0.0f, "<Other scale=\"1.2\"/>", kFullHdDisplay, 1.1401f },
        { "NaN instance scale", std::numeric_limits<float>::quiet_NaN(), std::nullopt, kFullHdDisplay, 1.1401f },
        { "display limit caps", 0.0f, "<CindralInterface scale=\"2\"/>", { 0, 0, 1280, 720 }, (720.0f - 80.0f) / 748.0f },
        { "no display", 0.0f, std::nullopt, {}, 1.4f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Removes the previous case's file, so that a case without settings text really starts
        // without one.
        ui::interfaceSettingsFile().deleteFile();
        if (c.settingsText.has_value())
        {
            ui::interfaceSettingsFile().getParentDirectory().createDirectory();
            ASSERT_TRUE (ui::interfaceSettingsFile().replaceWithData (*c.settingsText, std::strlen (*c.settingsText)));
        }
        useDisplay (c.display);
        // Opening an editor stores the scale it chose in the processor, so this has to be set anew
        // for each case, even to zero.
        processor.editorScale = c.instanceScale;

        const auto editor = openEditor();
        EXPECT_NEAR (editor->getEditorScale(), c.expectedScale, 1e-4f);
        // Both sides are cut down to whole pixels, not rounded.
        EXPECT_EQ (editor->getWidth(), (int) (1200.0f * editor->getEditorScale()));
        EXPECT_EQ (editor->getHeight(), (int) std::floor (748.0f * editor->getEditorScale()));
    }
}

// The scale 1.1401 gives 1200 x 1.1401 = 1368.1 and 748 x 1.1401 = 852.8, which are cut to 1368
// and 852. The scale itself is stored in the processor uncut.
TEST_F (EditorTest, FirstOpenOnAFullHdDisplayIs1368By852)
{
    const auto editor = openEditor();
    EXPECT_EQ (editor->getWidth(), 1368);
    EXPECT_EQ (editor->getHeight(), 852);
    EXPECT_NEAR (processor.editorScale, 1.1401f, 1e-4f);
}

// From the second round on, the scale comes from the processor. The test fails if the scale is
// worked out again from whole pixels: 852 / 748 is 1.1390, which would reopen 1366 wide instead of
// 1368, and could shrink further each time.
TEST_F (EditorTest, ReopeningKeepsTheSizeExactly)
{
    for (int i = 0; i < 5; ++i)
    {
        const auto editor = openEditor();
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1368, 852));
    }
}

TEST_F (EditorTest, ClosingWritesTheScaleForTheNextNewInstance)
{
    processor.editorScale = 1.25f;
    {
        // Shown on the screen, as a host shows it.
        const auto editor = openEditor();
        // Being shown on the desktop is what makes this editor save its scale when it closes at
        // the end of the block; the next test covers one that was never shown.
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    // A missing or unreadable file turns into 0 here and fails the comparison.
    EXPECT_NEAR (ui::readInterfaceScale (ui::interfaceSettingsFile()).value_or (0.0f), 1.25f, 1e-6f);
    const auto text = ui::interfaceSettingsFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml")) << text;
    EXPECT_TRUE (text.contains ("<CindralInterface scale=\"1.25\"/>")) << text;
    // No temporary file may remain beside the finished one.
    EXPECT_FALSE (ui::interfaceSettingsFile().getSiblingFile ("interface.xml.tmp").exists());

    // A second processor with no scale of its own has to pick up the one just written, although
    // the display alone would give 1.1401.
    CindralProcessor fresh;
    CindralEditor editor (fresh);
    EXPECT_NEAR (editor.getEditorScale(), 1.25f, 1e-6f);
}

TEST_F (EditorTest, AnEditorThatNeverAppearedOnAScreenWritesNothing)
{
    processor.editorScale = 1.25f;
    // Opens an editor and destroys it at once without ever adding it to the desktop.
    openEditor().reset();
    EXPECT_FALSE (ui::interfaceSettingsFile().exists());
}

// The limits follow from the 1200 x 748 canvas: the smallest scale 0.75 gives 900 x 561, and the
// display's 1040 - 80 = 960 pixels of height allow a width of 1540.
TEST_F (EditorTest, AHostForcingASmallWindowGetsTheSmallestScale)
{
    const auto editor = openEditor();
    auto* constrainer = editor->getConstrainer();
    EXPECT_EQ (constrainer->getMinimumWidth(), 900);
    EXPECT_EQ (constrainer->getMinimumHeight(), 561);
    EXPECT_EQ (constrainer->getMaximumWidth(), (int) std::floor (1200.0 * (1040 - 80) / 748));
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 1200.0 / 748.0, 1e-9);

    // setSize() does not pass through the constrainer, so a window can end up smaller than the
    // limit. 800 / 1200 would be 0.67, but the scale stops at 0.75.
    editor->setSize (800, 499);
    EXPECT_FLOAT_EQ (editor->getEditorScale(), 0.75f);
    EXPECT_FLOAT_EQ (processor.editorScale, 0.75f);

    editor->setSize (1500, 935);
    EXPECT_FLOAT_EQ (editor->getEditorScale(), 1.25f);
    // The scale is applied as the stage's transform, so the stage's children keep their canvas
    // coordinates at any window size.
    EXPECT_EQ (editor->getStage().getTransform(), juce::AffineTransform::scale (1.25f));
}

// A host closing the editor while the mouse is still down must not leave the parameter
// "touched" (held against its automation) until the next session.
TEST_F (EditorTest, ClosingTheEditorMidDragEndsTheHostGesture)
{
    // The target and the grip point are functions because each case opens a new editor, whose
    // components do not exist yet when the table is built.
    struct Case { const char* what; int parameterIndex; std::function<juce::Component& (CindralEditor&)> target;
                  std::function<juce::Point<float> (CindralEditor&)> grip; };
    const Case cases[] {
        { "frequency knob", param::freq, [] (CindralEditor& e) -> juce::Component& { return *findControl (e, "Where the heat is applied."); },
          [] (CindralEditor& e) { return findControl (e, "Where the heat is applied.")->getLocalBounds().getCentre().toFloat(); } },
        { "mascot", param::zovaz, [] (CindralEditor& e) -> juce::Component& { return e.getRoosterHero(); },
          [] (CindralEditor& e) { return e.getRoosterHero().getLocalBounds().getCentre().toFloat(); } },
        { "spectrum", param::freq, [] (CindralEditor& e) -> juce::Component& { return e.getSpectrumPanel(); },
          [] (CindralEditor& e) { return e.getSpectrumPanel().graphArea().getCentre(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Declared outside the inner block, so that it outlives the editor and still records a
        // gesture that ends during the editor's destruction.
        ui::test::GestureLog host (processor);
        {
            const auto editor = openEditor();
            auto& target = c.target (*editor);
            ui::test::Pointer pointer (target);
            const auto grip = c.grip (*editor);
            pointer.press (grip);
            // There is no release: the editor is destroyed at the end of this block with the
            // button still down.
            pointer.drag (grip + juce::Point<float> (6.0f, -30.0f));
        }
        EXPECT_TRUE (host.hadCompleteGesture (c.parameterIndex));
    }
}

// Switching layouts changes the height but not the scale. At 1.1401 the simple canvas, 460 high,
// gives 524 pixels, and its minimum height is 460 x 0.75 = 345.
TEST_F (EditorTest, SimpleModeKeepsTheScaleAndHidesTheFullLayoutControls)
{
    const auto editor = openEditor();
    const auto scale = editor->getEditorScale();
    const auto fullHeight = editor->getHeight();

    editor->setSimpleMode (true, true);
    EXPECT_FLOAT_EQ (editor->getEditorScale(), scale);
    EXPECT_EQ (editor->getHeight(), (int) std::floor (460.0f * scale));
    EXPECT_EQ (editor->getConstrainer()->getMinimumHeight(), 345);

    // Gathers the tooltips of hidden stage children. A hidden child that is not a tooltip client
    // is not listed here; the module panels have a test of their own.
    std::set<juce::String> hidden;
    for (auto* child : editor->getStage().getChildren())
        if (auto* client = dynamic_cast<juce::TooltipClient*> (child); client != nullptr && ! child->isVisible())
            hidden.insert (client->getTooltip());

    const std::set<juce::String> expected {
        "Blend against the untouched signal. Latency-compensated, so it will not phase.",
        "How extreme Scatter's peaks and dips are.",
        "Turn the pre-drive Scatter EQ on or off.",
        "Roll a new reproducible Scatter arrangement.",
        "High-pass corner, 0 to 400 Hz. Fully down is off.",
        "Let RANDOMIZE move the Low Cut. Off by default, so a roll cannot gut the low end of a track already sitting right.",
    };
    EXPECT_EQ (hidden, expected);

    editor->setSimpleMode (false, true);
    EXPECT_EQ (editor->getHeight(), fullHeight);
    // Back in the full layout the settings overlay and the value bubble may stay hidden, as they
    // show only on demand.
    for (auto* child : editor->getStage().getChildren())
        EXPECT_TRUE (child->isVisible() || child == &editor->getSettingsOverlay() || child == &editor->getValueBubble());
}

TEST_F (EditorTest, SpectrumPanelMovesWithTheLayoutAndItsReadoutStaysOnTheStage)
{
    const auto editor = openEditor();
    auto& panel = editor->getSpectrumPanel();
    auto& readout = panel.getKeyReadout();

    // The readout is reached through the spectrum panel but is a child of the stage, so it keeps
    // its place on the canvas when the panel moves to another position.
    EXPECT_EQ (readout.getParentComponent(), &editor->getStage());
    EXPECT_EQ (readout.getBounds(), juce::Rectangle<int> (40, 396, 248, 44));
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (200, 596, 650, 128));
    EXPECT_FALSE (panel.isSimpleLayout());

    editor->setSimpleMode (true, true);
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (772, 108, 388, 320));
    EXPECT_TRUE (panel.isSimpleLayout());
    EXPECT_TRUE (readout.isVisible());

    editor->setSimpleMode (false, true);
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (200, 596, 650, 128));
    EXPECT_FALSE (panel.isSimpleLayout());
}

// A higher child index is drawn further in front. The order checked from back to front is
// spectrum, shape strip, LFO panel, key readout, stereo panel, footer.
TEST_F (EditorTest, ModulePanelsSitOnTheirPlatesInFrontOfTheSpectrumAndHideInTheSimpleLayout)
{
    const auto editor = openEditor();
    juce::Component* modules[] { &editor->getShapeStrip(), &editor->getLfoPanel(), &editor->getStereoPanel(), &editor->getFooterBar() };
    // Canvas coordinates, in the same order as `modules`; the loop below pairs the two arrays by
    // index.
    const juce::Rectangle<int> plates[] { { 320, 460, 360, 120 }, { 756, 76, 420, 368 }, { 696, 460, 280, 120 }, { 866, 596, 310, 128 } };

    const auto& stage = editor->getStage();
    const auto spectrumOrder = stage.getIndexOfChildComponent (&editor->getSpectrumPanel());
    const auto readoutOrder = stage.getIndexOfChildComponent (&editor->getSpectrumPanel().getKeyReadout());
    EXPECT_GT (stage.getIndexOfChildComponent (modules[0]), spectrumOrder);
    EXPECT_GT (stage.getIndexOfChildComponent (modules[1]), stage.getIndexOfChildComponent (modules[0]));
    EXPECT_LT (stage.getIndexOfChildComponent (modules[1]), readoutOrder);
    EXPECT_GT (stage.getIndexOfChildComponent (modules[2]), readoutOrder);
    EXPECT_GT (stage.getIndexOfChildComponent (modules[3]), stage.getIndexOfChildComponent (modules[2]));

    for (size_t i = 0; i < std::size (modules); ++i)
    {
        EXPECT_EQ (modules[i]->getBounds(), plates[i]);
        EXPECT_TRUE (modules[i]->isVisible());
    }

    editor->setSimpleMode (true, true);
    for (auto* module : modules)
        EXPECT_FALSE (module->isVisible());

    editor->setSimpleMode (false, true);
    for (auto* module : modules)
        EXPECT_TRUE (module->isVisible());
}

// One rectangle serves both layouts, so switching may neither move the mascot nor hide it.
TEST_F (EditorTest, TheMascotSitsAtTheCentreOfTheCanvasInBothLayouts)
{
    const auto editor = openEditor();
    auto& hero = editor->getRoosterHero();
    EXPECT_EQ (hero.getParentComponent(), &editor->getStage());
    EXPECT_EQ (hero.getBounds(), ui::layout::roosterHero);

    editor->setSimpleMode (true, true);
    EXPECT_TRUE (hero.isVisible());
    EXPECT_EQ (hero.getBounds(), ui::layout::roosterHero);
}

TEST_F (EditorTest, SimpleModeSurvivesTheSessionAndReopensSimple)
{
    // This editor is destroyed at the end of the statement, so the mode can only survive in the
    // processor, from which the state is then saved.
    openEditor()->setSimpleMode (true, true);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    CindralProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (restored.simpleMode);

    CindralEditor editor (restored);
    EXPECT_TRUE (editor.isSimpleMode());
    EXPECT_EQ (editor.getHeight(), (int) std::floor (460.0f * editor.getEditorScale()));
}

/** Counts the change gestures a host would see on one parameter. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // Value changes are of no interest here; only the starts and ends of gestures are counted.
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
    int begun = 0;
    int ended = 0;
};

TEST_F (EditorTest, TurningScatterAmountFromZeroSwitchesScatterOnAndBackToZeroOff)
{
    const auto editor = openEditor();
    auto* knob = findControl (*editor, "How extreme Scatter's peaks and dips are.");
    ASSERT_NE (knob, nullptr);
    // Both the amount and the switch must start at zero, or the first drag would have nothing to
    // turn on.
    parameter (param::scatterAmt).setValueNotifyingHost (0.0f);
    ASSERT_EQ (plain (param::scatterAmt), 0.0f);
    ASSERT_EQ (plain (param::scatterOn), 0.0f);

    GestureCounter gestures;
    // Listens to the on/off switch, not to the amount being dragged, to see that the host gets a
    // complete gesture for the switch too.
    parameter (param::scatterOn).addListener (&gestures);

    ui::test::Pointer pointer (*knob);
    const auto centre = knob->getLocalBounds().getCentre().toFloat();
    pointer.press (centre);
    pointer.drag (centre.translated (0.0f, -60.0f));
    EXPECT_EQ (plain (param::scatterOn), 1.0f);
    // A second move in the same drag must not switch again: one press and release makes one
    // gesture on the switch.
    pointer.drag (centre.translated (0.0f, -100.0f));
    pointer.release (centre.translated (0.0f, -100.0f));
    EXPECT_GT (plain (param::scatterAmt), 0.0f);
    EXPECT_EQ (plain (param::scatterOn), 1.0f);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);

    pointer.press (centre);
    // Far more travel than the knob needs, so that the amount stops exactly at zero whatever value
    // it starts from.
    pointer.drag (centre.translated (0.0f, 400.0f));
    pointer.release (centre.translated (0.0f, 400.0f));
    EXPECT_EQ (plain (param::scatterAmt), 0.0f);
    EXPECT_EQ (plain (param::scatterOn), 0.0f);
    EXPECT_EQ (gestures.begun, 2);
    EXPECT_EQ (gestures.ended, 2);

    // The counter is a local object and the processor outlives it, so it has to be removed before
    // the test ends.
    parameter (param::scatterOn).removeListener (&gestures);
}

TEST_F (EditorTest, RollNeverRepeatsTheSeedAndIsOneUndoStep)
{
    const auto editor = openEditor();
    auto* roll = findControl (*editor, "Roll a new reproducible Scatter arrangement.");
    ASSERT_NE (roll, nullptr);
    auto& undoManager = processor.getUndoManager();

    // The new seed must differ from the last one each time, so the click is repeated to make a
    // chance repeat more likely to show.
    for (int i = 0; i < 20; ++i)
    {
        const auto before = plain (param::scatterSeed);
        ui::test::Pointer (*roll).click (roll->getLocalBounds().getCentre().toFloat());
        const auto after = plain (param::scatterSeed);
        ASSERT_NE (after, before);
        // Without this flush the history would not yet contain the change whose description is
        // read next.
        flushToTree();
        ASSERT_EQ (undoManager.getUndoDescription(), "Scatter Seed");

        ASSERT_TRUE (ui::test::pressKey (*editor, 'z', juce::ModifierKeys::commandModifier));
        ASSERT_EQ (plain (param::scatterSeed), before);
        // Flushing after the undo must not record a new edit, because that would discard the redo
        // step tried next.
        flushToTree();
        ASSERT_TRUE (ui::test::pressKey (*editor, 'y', juce::ModifierKeys::commandModifier));
        ASSERT_EQ (plain (param::scatterSeed), after);
    }
}

TEST_F (EditorTest, UndoAndRedoKeysRoundTripAKnobDrag)
{
    const auto editor = openEditor();
    auto* knob = findControl (*editor, "Where the heat is applied.");
    ASSERT_NE (knob, nullptr);
    // Leaves the drag as the only step in the history, so that the second undo below finds nothing
    // to do.
    processor.getUndoManager().clearUndoHistory();
    const auto before = plain (param::freq);

    ui::test::Pointer pointer (*knob);
    const auto centre = knob->getLocalBounds().getCentre().toFloat();
    pointer.press (centre);
    pointer.drag (centre.translated (0.0f, -50.0f));
    pointer.release (centre.translated (0.0f, -50.0f));
    const auto dragged = plain (param::freq);
    ASSERT_GT (dragged, before);
    flushToTree();

    const auto command = juce::ModifierKeys::commandModifier;
    EXPECT_TRUE (ui::test::pressKey (*editor, 'z', command));
    EXPECT_FLOAT_EQ (plain (param::freq), before);
    // With nothing left to undo the key is reported as not handled, as is a command key the editor
    // does not use, such as the one at the end of this test.
    EXPECT_FALSE (ui::test::pressKey (*editor, 'z', command)) << "nothing left to undo";
    EXPECT_TRUE (ui::test::pressKey (*editor, 'y', command));
    EXPECT_FLOAT_EQ (plain (param::freq), dragged);
    EXPECT_TRUE (ui::test::pressKey (*editor, 'z', command));
    EXPECT_FLOAT_EQ (plain (param::freq), before);
    // Command+Shift+Z is accepted for redo as well as Command+Y.
    EXPECT_TRUE (ui::test::pressKey (*editor, 'z', command | juce::ModifierKeys::shiftModifier));
    EXPECT_FLOAT_EQ (plain (param::freq), dragged);
    EXPECT_FALSE (ui::test::pressKey (*editor, 'x', command));
}

TEST_F (EditorTest, TheVersionLineOpensTheReleasePageOnlyWhenANewerVersionIsReported)
{
    // At scale 1 the layout table's coordinates are also the editor's pixels, so they can be
    // clicked directly.
    processor.editorScale = 1.0f;
    const auto editor = openEditor();
    ui::test::Pointer pointer (*editor);
    const auto versionLine = ui::layout::versionLine.toFloat();

    pointer.click (versionLine.getCentre());
    EXPECT_TRUE (openedPages.isEmpty()) << "the plain version is not a link";

    // Replaced while the editor is already open: the click must act on the information current at
    // that moment.
    EditorEnvironment::current().updateInfo = []
    {
        return parseUpdateInfo (R"({"version": "9.0.0", "page": "https://kelvanedezizuvediv.com/cindral/9"})",
                                JucePlugin_VersionString);
    };

    // The clickable area is a little larger than the line's rectangle. 3 pixels to the left and 5
    // above still hit; 5 to the left or 7 below, tried next, miss.
    pointer.click (versionLine.getTopLeft().translated (-3.0f, -5.0f));
    EXPECT_EQ (openedPages, juce::StringArray { "https://kelvanedezizuvediv.com/cindral/9" });

    pointer.click (versionLine.getTopLeft().translated (-5.0f, 0.0f));
    pointer.click (versionLine.getBottomRight().translated (0.0f, 7.0f));
    EXPECT_EQ (openedPages.size(), 1) << "outside the grown rectangle";

    // Built by hand instead of being parsed, so the check on the kind of address has to take
    // effect on the click itself. The count staying at 1 shows that nothing was opened.
    EditorEnvironment::current().updateInfo = [] { return UpdateInfo { true, "9.0.0", "file:///etc/passwd" }; };
    pointer.click (versionLine.getCentre());
    EXPECT_EQ (openedPages.size(), 1) << "only web pages are opened";
}

TEST_F (EditorTest, SettingsOverlayClosesOnEscapeCloseAndPressesOutsideItsPanel)
{
    const auto editor = openEditor();
    auto& overlay = editor->getSettingsOverlay();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getPanelBounds().getPosition(), juce::Point<int> (400, 216));

    editor->showSettings();
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (overlay.getWantsKeyboardFocus());
    // The editor must leave Escape unhandled even while the overlay is open; the overlay closes
    // itself when the key reaches it.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "Escape is the overlay's alone";
    // Escape with a modifier does not count as the closing key.
    EXPECT_FALSE (ui::test::pressKey (overlay, juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (ui::test::pressKey (overlay, juce::KeyPress::escapeKey));
    EXPECT_FALSE (overlay.isVisible());

    editor->showSettings();
    ui::test::Pointer pointer (overlay);
    pointer.press (overlay.getPanelBounds().getPosition().toFloat().translated (200.0f, 20.0f));
    EXPECT_TRUE (overlay.isVisible()) << "a press on the panel's title";
    // In the overlay's coordinates, above and to the left of the panel, whose corner is at (400,
    // 216).
    pointer.press ({ 100.0f, 100.0f });
    EXPECT_FALSE (overlay.isVisible()) << "a press in the dimmed area";

    editor->showSettings();
    auto& close = overlay.getCloseButton();
    ui::test::Pointer (close).click (close.getLocalBounds().getCentre().toFloat());
    EXPECT_FALSE (overlay.isVisible());

    editor->setSimpleMode (true, true);
    // The panel stays centred: the simple canvas is 748 - 460 = 288 lower, so the top moves up by
    // half of that, from 216 to 72.
    EXPECT_EQ (overlay.getPanelBounds().getPosition(), juce::Point<int> (400, 72));
}

TEST_F (EditorTest, QualityChosenInTheOverlayStaysAndReachesTheHostAsLatency)
{
    // The expected latency is measured on a separate processor that is prepared with the quality
    // already chosen, so no sample counts are written into the test.
    const auto latencyAt = [] (int qualityIndex)
    {
        CindralProcessor reference;
        auto& quality = *reference.getParameters().getParameter ("oversample");
        quality.setValueNotifyingHost (quality.convertTo0to1 ((float) qualityIndex));
        reference.prepareToPlay (48000.0, 512);
        return reference.getLatencySamples();
    };

    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    const auto editor = openEditor();
    auto& overlay = editor->getSettingsOverlay();
    auto& strip = overlay.getQualityStrip();

    for (const int choice : { 0, 2 })
    {
        editor->showSettings();
        // The strip has three equal segments, and the click goes to the middle of one: choice 2
        // lies at 2.5 segment widths.
        const auto segmentWidth = (float) strip.getWidth() / 3.0f;
        ui::test::Pointer (strip).click ({ segmentWidth * ((float) choice + 0.5f), (float) strip.getHeight() * 0.5f });
        EXPECT_EQ (juce::roundToInt (plain (param::oversample)), choice);

        // Reopening the overlay must show the stored choice, not fall back to another.
        overlay.hide();
        editor->showSettings();
        EXPECT_EQ (strip.getIndex(), choice);

        block.clear();
        // The latency is compared only after a block has been processed and the message loop has
        // run, which gives the change time to take effect and reach the host.
        processor.processBlock (block, midi);
        pumpMessages (120);
        EXPECT_EQ (processor.getLatencySamples(), latencyAt (choice));
    }
    // Guards the comparison above: if both choices had the same latency, it would pass without the
    // setting doing anything.
    EXPECT_NE (latencyAt (0), latencyAt (2));
}

// The render quality is saved with the session but is not a parameter, so choosing it must leave
// the Quality parameter and the undo history alone.
TEST_F (EditorTest, RenderQualityChosenInTheOverlayIsASessionSettingThatBouncesUse)
{
    const auto editor = openEditor();
    auto& overlay = editor->getSettingsOverlay();
    auto& strip = overlay.getRenderStrip();
    editor->showSettings();

    const auto clickSegment = [&strip] (int segment)
    {
        const auto segmentWidth = (float) strip.getWidth() / 5.0f;
        ui::test::Pointer (strip).click ({ segmentWidth * ((float) segment + 0.5f), (float) strip.getHeight() * 0.5f });
    };

    EXPECT_EQ (strip.getIndex(), 0) << "a new instance renders at its Quality";
    const auto qualityBefore = plain (param::oversample);

    struct Case { int segment; int renderQuality; };
    // Segment 0 means -1, no render quality of its own. Segments 1 to 3 stand for 0 to 2, one less
    // than the segment, and segment 4 for the linear-phase choice.
    for (const auto& c : { Case { 3, 2 }, Case { 4, CindralProcessor::kRenderLinearPhase8x }, Case { 0, -1 }, Case { 1, 0 } })
    {
        clickSegment (c.segment);
        EXPECT_EQ (processor.getRenderQuality(), c.renderQuality) << "segment " << c.segment;
        EXPECT_EQ (strip.getIndex(), c.segment);
    }

    // Right moves from segment 1, the last one clicked, to segment 2, which is render quality 1.
    ASSERT_TRUE (strip.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (processor.getRenderQuality(), 1);
    clickSegment (4);

    // No parameter moved and no undo step was made: the host sees nothing to automate.
    EXPECT_EQ (plain (param::oversample), qualityBefore);
    EXPECT_FALSE (processor.getUndoManager().canUndo());

    juce::MemoryBlock session;
    processor.getStateInformation (session);
    EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (session.getData(), (int) session.getSize())->getIntAttribute ("renderQuality"),
               CindralProcessor::kRenderLinearPhase8x);

    // Offline mode is set before preparing, so that prepareToPlay() already works with the render
    // quality and reports its latency.
    processor.setNonRealtime (true);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), test::latencyOfChoice (CindralProcessor::kRenderLinearPhase8x, 512));
}

/** The editor painted at a scale into an image, after its tweens have settled. */
juce::Image renderEditor (CindralEditor& editor, float scale)
{
    // Width is rounded and height cut to whole pixels, so 1.5 gives 1800 x 1122 in the full
    // layout. The canvas height depends on the layout in use.
    editor.setSize (juce::roundToInt (1200.0f * scale), (int) std::floor ((editor.isSimpleMode() ? 460.0f : 748.0f) * scale));
    ui::test::settle (editor.getAnimations());
    // The snapshot factor stays 1 because the window's size already carries the scale.
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

// A drag of the note range's ends or the low cut repaints what shows their values (the knob, its
// bubble, the readout under it, the spectrum's brackets) on every move, never the whole window,
// and what it repaints shows what a full paint shows.
TEST_F (EditorTest, DraggingTheRangeOrTheLowCutRepaintsOnlyWhatShowsTheirValues)
{
    const auto scale = 1.5f;
    auto editor = openEditor();
    editor->setSize (juce::roundToInt (1200.0f * scale), juce::roundToInt (748.0f * scale));
    test::SoftwarePeer peer (*editor);
    // Paints the whole window once, so that what is pending later comes from the drag alone.
    peer.paintPending();
    const auto windowPixels = (juce::int64) editor->getWidth() * editor->getHeight();

    struct Case { const char* tooltip; int parameterIndex; };
    const Case cases[] { { "Lowest frequency the note readout listens to.", param::keyLow },
                         { "Highest frequency the note readout listens to.", param::keyHigh },
                         { "High-pass corner, 0 to 400 Hz. Fully down is off.", param::lowcutFreq } };

    for (const auto& c : cases)
    {
        auto* knob = findControl (*editor, c.tooltip);
        ASSERT_NE (knob, nullptr) << c.tooltip;

        ui::test::Pointer pointer (*knob);
        const auto centre = knob->getLocalBounds().getCentre().toFloat();
        pointer.press (centre);
        for (int move = 1; move <= 5; ++move)
        {
            // Each move has to change the value; otherwise nothing would need repainting and the
            // two checks below would pass without testing anything.
            const auto before = plain (c.parameterIndex);
            // Offsets are measured from where the button went down, so the five moves reach 4, 8,
            // 12, 16 and 20 pixels above it.
            pointer.drag (centre.translated (0.0f, -4.0f * (float) move));
            ASSERT_NE (plain (c.parameterIndex), before) << c.tooltip << ", move " << move;

            // One frame of animation, so that changes which wait for a tick are pending before the
            // area is measured.
            editor->getAnimations().tick (1.0 / test::EditorPlayback::kFramesPerSecond);
            EXPECT_LT (test::SoftwarePeer::pixelCount (peer.getPendingArea()), windowPixels / 4) << c.tooltip << ", move " << move;
            // Paints just the pending area and compares the window with a full paint. This finds
            // pixels that changed without being marked for repaint.
            ASSERT_TRUE (peer.paintPendingAndMatchAFullPaint()) << c.tooltip << ", move " << move;
        }
        pointer.release (centre.translated (0.0f, -20.0f));
    }
}

// While the audio plays, the window repaints only what moved on each tick; what it then shows must
// be what a full paint of the same moment shows, at a whole and a fractional scale: nothing may
// change outside its repaint, and no repaint may draw its part differently.
TEST_F (EditorTest, AfterEveryTickThePartlyRepaintedWindowShowsWhatAFullPaintShows)
{
    parameter (param::zovaz).setValueNotifyingHost (0.8f);
    for (const auto scale : { 1.0f, 1.5f })
    {
        // A new editor for each scale, with its own peer and playback; the processor and its
        // parameters are shared.
        auto editor = openEditor();
        editor->setSize (juce::roundToInt (1200.0f * scale), juce::roundToInt (748.0f * scale));
        test::SoftwarePeer peer (*editor);
        test::EditorPlayback playback (processor, test::EditorPlayback::Signal::GlidingTones);

        for (int tick = 0; tick < 24; ++tick)
        {
            // One frame of audio comes first, then the tick that shows it, then the repaint. In
            // another order the picture would lag behind the signal being tested.
            playback.playOneFrame();
            editor->getAnimations().tick (1.0 / test::EditorPlayback::kFramesPerSecond);
            const auto matches = peer.paintPendingAndMatchAFullPaint();
            ASSERT_TRUE (matches) << "scale " << scale << ", tick " << tick;
        }
    }
}

// Plays one second at a time and looks at which parts of the window were repainted, first with a
// signal, then in silence with the oven warm, then with it cold.
TEST_F (EditorTest, RepaintsOnlyWhatMovesAndInSilenceOnlyTheOvenThePlayheadAndFallingMeters)
{
    using Signal = test::EditorPlayback::Signal;
    auto editor = openEditor();
    test::SoftwarePeer peer (*editor);
    auto& hero = editor->getRoosterHero();
    const auto heroArea = editor->getLocalArea (&hero, hero.getLocalBounds());
    const auto windowPixels = (juce::int64) editor->getWidth() * editor->getHeight();

    struct Second
    {
        // The union of the areas from all ticks of the second, whereas `largestTick` holds the
        // pixels of the single most expensive tick.
        juce::RectangleList<int> repainted;
        juce::int64 largestTick = 0;
    };
    const auto playOneSecond = [&] (Signal signal)
    {
        test::EditorPlayback playback (processor, signal);
        Second second;
        for (int tick = 0; tick < test::EditorPlayback::kFramesPerSecond; ++tick)
        {
            playback.playOneFrame();
            editor->getAnimations().tick (1.0 / test::EditorPlayback::kFramesPerSecond);
            // The pending area is read before paintPending(), which paints it and so leaves
            // nothing pending; its return value is the number of pixels painted.
            second.repainted.add (peer.getPendingArea());
            second.largestTick = std::max (second.largestTick, peer.paintPending());
        }
        return second;
    };

    // The first second is played but not measured, so that start-up repaints do not count towards
    // the limit of a quarter of the window.
    playOneSecond (Signal::GlidingTones);
    const auto playing = playOneSecond (Signal::GlidingTones);
    EXPECT_GT (playing.largestTick, 0);
    EXPECT_LT (playing.largestTick, windowPixels / 4);

    // In silence a warm oven keeps turning, the LFO's playhead runs on and the meters fall back;
    // nothing else moves.
    const auto areaOf = [&editor] (juce::Component& panel, juce::Rectangle<int> local)
    {
        // One extra pixel on each side allows for rounding, as the editor opens here at the
        // fractional scale 1.1401.
        return editor->getLocalArea (&panel, local).expanded (1);
    };
    auto& lfo = editor->getLfoPanel();
    const auto lfoPreview = areaOf (lfo, lfo.getPreviewArea().expanded (5, 2));
    const juce::Rectangle<int> stillMoving[] { heroArea, lfoPreview,
                                               areaOf (editor->getStereoPanel(), editor->getStereoPanel().getRepaintArea()),
                                               areaOf (editor->getFooterBar(), editor->getFooterBar().getRepaintArea()) };
    const auto onlyWithin = [] (const juce::RectangleList<int>& repainted, std::initializer_list<juce::Rectangle<int>> allowed)
    {
        // A repainted rectangle must lie wholly inside one allowed area. One that spans two of
        // them fails, because the space between them would be repainted too.
        for (auto area : repainted)
            if (std::none_of (allowed.begin(), allowed.end(), [area] (auto a) { return a.contains (area); }))
                return ::testing::AssertionFailure() << area.toString() << " repainted";
        return ::testing::AssertionSuccess();
    };

    // Gives the picture a second to fall quiet after the signal, so that the next second shows
    // only what goes on in silence.
    playOneSecond (Signal::Silence);
    const auto silence = playOneSecond (Signal::Silence);
    EXPECT_FALSE (silence.repainted.isEmpty());
    EXPECT_TRUE (onlyWithin (silence.repainted, { stillMoving[0], stillMoving[1], stillMoving[2], stillMoving[3] }));

    // Once the oven is cold and the meters have come to rest, only the playhead is left.
    parameter (param::zovaz).setValueNotifyingHost (0.0f);
    // Two unmeasured seconds let the oven cool and the meters come to rest; the third is the one
    // that is checked.
    playOneSecond (Signal::Silence);
    playOneSecond (Signal::Silence);
    EXPECT_TRUE (onlyWithin (playOneSecond (Signal::Silence).repainted, { lfoPreview }));
}

// A knob's value shows in a bubble above it while the mouse is over it or drags it: the snap
// knob has no readout of its own. The bubble lies on the stage, so nothing clips it.
TEST_F (EditorTest, AKnobShowsItsValueInABubbleWhileHoveredOrDragged)
{
    // The large display leaves room for the 2x picture taken below, and scale 1 makes the window
    // start at canvas size.
    useDisplay (kLargeDisplay);
    processor.editorScale = 1.0f;
    const auto editor = openEditor();
    auto* knob = findControl (*editor, "Puts the transient back on the front of whatever just got cooked.");
    ASSERT_NE (knob, nullptr);
    const auto& bubble = editor->getValueBubble();
    // Worked out anew at each call, so that the bubble is compared with the value at that moment,
    // including during the drag.
    const auto valueText = [this] { return ui::formatParameterValue (param::snap, parameter (param::snap)); };
    EXPECT_FALSE (bubble.isVisible());

    ui::test::Pointer pointer (*knob);
    const auto centre = knob->getLocalBounds().getCentre().toFloat();
    // The hover is sent straight to the knob, with no mouse button held.
    knob->mouseEnter (pointer.event (centre, {}));
    EXPECT_TRUE (bubble.isVisible());
    EXPECT_EQ (bubble.getControl(), knob);
    EXPECT_EQ (bubble.getText(), valueText());
    EXPECT_LE (bubble.getBottom(), knob->getY()) << "above the knob";
    EXPECT_NEAR (bubble.getBounds().getCentreX(), knob->getBounds().getCentreX(), 1);
    EXPECT_TRUE (editor->getStage().getLocalBounds().contains (bubble.getBounds()));

    for (const auto scale : { 1, 2 })
    {
        // Taken in canvas coordinates, so multiplying it by the scale gives the same cut-out of
        // the window at 1x and 2x. The margin of 12 takes in some of the surroundings.
        const auto area = knob->getBounds().getUnion (bubble.getBounds()).expanded (12);
        editor->setSize (1200 * scale, 748 * scale);
        ui::test::settle (editor->getAnimations());
        EXPECT_TRUE (test::matchesReferenceImage (editor->createComponentSnapshot (area * scale, true, 1.0f),
                                                  "value-bubble-" + juce::String (scale) + "x"));
    }

    pointer.press (centre);
    pointer.drag (centre + juce::Point<float> (0.0f, -40.0f));
    EXPECT_EQ (bubble.getText(), valueText()) << "follows the drag";
    // The pointer leaves the knob while the button is still down. The bubble has to stay until the
    // release, which also happens outside the knob and therefore hides it.
    knob->mouseExit (pointer.event (centre + juce::Point<float> (0.0f, -90.0f)));
    EXPECT_TRUE (bubble.isVisible()) << "held by the drag outside the knob";
    pointer.release (centre + juce::Point<float> (0.0f, -90.0f));
    EXPECT_FALSE (bubble.isVisible());
}

TEST_F (EditorTest, LooksAsDesignedAtEveryScaleAndInTheSimpleLayout)
{
    useDisplay (kLargeDisplay);
    processor.editorScale = 1.0f;
    const auto editor = openEditor();

    // Judged control by control and module by module, as well as tile by tile.
    const auto matches = [&] (float scale, const juce::String& name, bool fullLayout)
    {
        // This resizes the editor, so it has to come before componentRegions(), which must
        // describe the components at the size in the picture.
        const auto image = renderEditor (*editor, scale);
        auto regions = test::componentRegions (*editor);
        // The layout table's regions are added only for the plain full layout; the settings and
        // simple pictures are judged by the components' own regions.
        if (fullLayout)
        {
            const auto table = test::editorLayoutRegions (scale);
            regions.insert (regions.end(), table.begin(), table.end());
        }
        return test::matchesReferenceImage (image, name, regions);
    };

    EXPECT_TRUE (matches (1.0f, "editor-1x", true));
    EXPECT_TRUE (matches (1.5f, "editor-1.5x", true));
    EXPECT_TRUE (matches (2.0f, "editor-2x", true));

    editor->showSettings();
    EXPECT_TRUE (matches (1.0f, "editor-settings-1x", false));
    // Closed again before the layout changes, so that the overlay does not cover the simple
    // layout's picture.
    editor->getSettingsOverlay().hide();

    editor->setSimpleMode (true, true);
    EXPECT_TRUE (matches (1.0f, "editor-simple-1x", false));
}

} // namespace
} // namespace cindral
