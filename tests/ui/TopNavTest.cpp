/*
 * Tests a bar for presets and A/B slots inside a plugin editor: what its menu lists, what its name
 * button shows, and what its save, replace and delete boxes do to files. A real processor reads
 * and writes a preset folder on disk, which is emptied before and after each test. Input goes in
 * as clicks, keys or menu result ids; results are read from the button's accessible title, the
 * files and the parameters. Boxes answer through the message loop, so messages have to be pumped
 * between an answer and its check. An editor has to be destroyed before the processor it shows.
 */
#include "support/ReferenceImage.h"
#include "ui/UiTestSupport.h"
#include "ui/design/DrawingHelpers.h"
#include "ui/editor/CindralEditor.h"
#include "ui/editor/EditorEnvironment.h"
#include "ui/editor/InterfaceSettings.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace cindral
{
namespace
{

using ui::TopNav;

// Menu ids follow from this count: factory preset i has id i + 1, user preset i has id kNumFactory
// + i + 1. Id 0 stays free, as JUCE returns it for a menu dismissed without a choice.
const auto kNumFactory = (int) PresetManager::getFactoryPresets().size();

// Buttons are looked up by tooltip, so these strings have to match the bar's to the letter;
// otherwise button() throws.
const juce::String kPreviousTip ("Previous preset");
const juce::String kNextTip ("Next preset");
const juce::String kBrowseTip ("Browse presets");
const juce::String kSlotATip ("Recall slot A. Double-click to reset it to defaults.");
const juce::String kSlotBTip ("Recall slot B. Double-click to reset it to defaults.");
const juce::String kRandomizeTip ("Randomize the patch. Low Cut, Output and Auto Gain are left where you put them.");
const juce::String kSimpleTip ("Simple mode: the one knob and the frequency it boosts, and nothing else.");
const juce::String kSettingsTip ("Settings");

juce::File presetFile (const juce::String& name)
{
    return PresetManager::getPresetsFolder().getChildFile (name + ".cindral");
}

// Counts the files directly in the folder, not in subfolders, to show how many presets a save has
// really left there.
int numPresetFiles()
{
    return PresetManager::getPresetsFolder().getNumberOfChildFiles (juce::File::findFiles, "*.cindral");
}

// Runs the message loop for 50 ms. Modal results and focus changes arrive as messages, so a check
// made without this could see the state before them.
void pumpMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

/** The alert or message box open in front, or null. */
juce::AlertWindow* openAlert()
{
    // Menus are modal components too, hence the cast. Index 0 is the component in front, so the
    // topmost box is found first.
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
            return alert;
    return nullptr;
}

/** Clicks a box's button by its result, as the user would, and lets the answer arrive. */
void answer (juce::AlertWindow& alert, int result)
{
    // The box's callback runs while messages are pumped, not inside exitModalState. The box may be
    // deleted by then, so callers have to look up the next one with openAlert instead of using
    // this reference again.
    alert.exitModalState (result);
    pumpMessages();
}

/** Each test starts from an empty preset folder and a processor that scanned it. */
class TopNavTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PresetManager::getPresetsFolder().deleteRecursively();
        ui::interfaceSettingsFile().deleteFile();
        // A fixed display of 3840 x 2160 has room for the editor at double size, 2400 x 1496,
        // whatever screen the tests run on.
        ui::EditorEnvironment::current().mainDisplayArea = [] { return juce::Rectangle<int> (0, 0, 3840, 2160); };
        processor = std::make_unique<CindralProcessor>();
        processor->editorScale = 1.0f;
    }

    void TearDown() override
    {
        // Answers 0, the cancelling result, in a loop, because more than one box may be open after
        // a test that failed halfway. This comes before the processor is destroyed, since the
        // callbacks could still use it.
        while (auto* alert = openAlert())
            answer (*alert, 0);
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages();

        processor.reset();
        // The environment is shared by the whole process, so the fixed display has to be taken out
        // again for later tests.
        ui::EditorEnvironment::current() = ui::EditorEnvironment::desktop();
        PresetManager::getPresetsFolder().deleteRecursively();
        ui::interfaceSettingsFile().deleteFile();
    }

    // The editor works on the processor, so it must be gone before TearDown resets that; holding
    // it in a local variable of the test body ensures this. Settling keeps the opening animation
    // out of clicks and images.
    std::unique_ptr<CindralEditor> openEditor()
    {
        auto editor = std::make_unique<CindralEditor> (*processor);
        ui::test::settle (editor->getAnimations());
        return editor;
    }

    // Searches the bar's direct children. Throwing instead of returning null lets callers use the
    // reference unchecked, and the failed test names the missing tooltip.
    static ui::GlassButton& button (TopNav& bar, const juce::String& tooltip)
    {
        for (auto* child : bar.getChildren())
            if (auto* glass = dynamic_cast<ui::GlassButton*> (child); glass != nullptr && glass->getTooltip() == tooltip)
                return *glass;

        throw std::runtime_error ("no button with the tooltip " + tooltip.toStdString());
    }

    static void click (TopNav& bar, const juce::String& tooltip)
    {
        auto& target = button (bar, tooltip);
        ui::test::Pointer (target).click (target.getLocalBounds().getCentre().toFloat());
    }

    // Two plain clicks come before the double-click, so whatever a single click does has already
    // happened when the double-click arrives.
    static void doubleClick (TopNav& bar, const juce::String& tooltip)
    {
        auto& target = button (bar, tooltip);
        const auto centre = target.getLocalBounds().getCentre().toFloat();
        ui::test::Pointer pointer (target);
        pointer.click (centre);
        pointer.click (centre);
        pointer.doubleClick (centre);
    }

    static juce::String accessibleTitle (ui::GlassButton& target)
    {
        return target.createAccessibilityHandler()->getTitle();
    }

    /** What the preset name button shows (its accessible title is its text). */
    static juce::String shownName (TopNav& bar)
    {
        return accessibleTitle (button (bar, kBrowseTip));
    }

    /** Types into the open save dialog and presses SAVE. */
    static void saveAs (TopNav& bar, const juce::String& typed)
    {
        // A failed ASSERT leaves this helper but not the test that called it. On return the save
        // dialog has been answered, and a warning or a replace question may be open in its place.
        bar.promptToSavePreset();
        auto* dialog = openAlert();
        ASSERT_NE (dialog, nullptr);
        ASSERT_EQ (dialog->getName(), "SAVE PRESET");
        dialog->getTextEditor ("name")->setText (typed);
        answer (*dialog, 1);
    }

    // Takes a value in the parameter's own unit and converts it to the 0 to 1 range that JUCE and
    // hosts work with.
    void setPlain (int index, float plainValue)
    {
        auto& parameter = *processor->getParameters().getParameter (kParamSpecs[(size_t) index].id);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    }

    PresetManager& presets() { return processor->getPresetManager(); }

    std::unique_ptr<CindralProcessor> processor;
};

// Finds a factory preset by name, so the tests that use it do not depend on its position in the
// bank.
int factoryIndexOf (const juce::String& name)
{
    const auto& bank = PresetManager::getFactoryPresets();
    for (size_t i = 0; i < bank.size(); ++i)
        if (bank[i].name == name)
            return (int) i;
    throw std::runtime_error ("no factory preset " + name.toStdString());
}

juce::String userPresetShown (const juce::String& name)
{
    // The mark is read as UTF-8; a plain String constructor expects ASCII and would spoil
    // characters beyond it.
    return juce::String (juce::CharPointer_UTF8 (TopNav::kUserPresetMark)) + name;
}

// A copy of what the tests compare. The list stays usable after its menu is gone, as in itemsOf
// (buildPresetMenu()), where the menu is a temporary.
struct MenuItem
{
    juce::String text;
    int id;
    bool ticked;
    bool isSubMenu;
    bool isSeparator;
};

std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.text, item.itemID, item.isTicked, item.subMenu != nullptr, item.isSeparator });
    }
    return items;
}

// Gives null when no item has the title or the item has no submenu. The submenu belongs to the
// menu, so the menu has to be kept in a variable for as long as the pointer is used.
const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& title)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == title)
            return it.getItem().subMenu.get();
    return nullptr;
}

// A bar is enough here, without an editor. The expected size is one submenu for each category plus
// 2, for the separator and SAVE AS.
TEST_F (TopNavTest, WithoutUserPresetsTheMenuHasTheCategoriesTheSeparatorAndSaveAsOnly)
{
    ui::AnimationManager animations;
    ui::UIContext context { *processor, processor->getParameters(), processor->getParameterCache(), animations };
    TopNav bar (context, *processor);
    presets().loadFactoryPreset (6);

    const auto menu = bar.buildPresetMenu();
    const auto items = itemsOf (menu);

    // addIfNotAlreadyThere keeps the order of first appearance, so the submenus have to follow the
    // order of categories in the bank.
    juce::StringArray categories;
    for (const auto& preset : PresetManager::getFactoryPresets())
        categories.addIfNotAlreadyThere (preset.category);

    ASSERT_EQ (items.size(), (size_t) categories.size() + 2);
    for (int i = 0; i < categories.size(); ++i)
    {
        EXPECT_EQ (items[(size_t) i].text, categories[i]);
        EXPECT_TRUE (items[(size_t) i].isSubMenu);
    }
    EXPECT_TRUE (items[(size_t) categories.size()].isSeparator);
    EXPECT_EQ (items.back().text, "SAVE AS...");
    EXPECT_EQ (items.back().id, TopNav::kSaveAsItemId);

    const auto& loaded = PresetManager::getFactoryPresets()[6];
    int numTicked = 0;
    // Preset index 6 has id 7. Comparing each item with that id finds a wrong tick, and the count
    // finds a tick missing because the preset is not listed.
    for (const auto& item : itemsOf (*subMenu (menu, loaded.category)))
    {
        numTicked += item.ticked ? 1 : 0;
        EXPECT_EQ (item.ticked, item.id == 7) << item.text;
    }
    EXPECT_EQ (numTicked, 1);
}

// "Init" and a throw keep the index of the preset they replaced without being it: the menu then
// marks no preset as playing.
TEST_F (TopNavTest, TheMenuMarksNoPresetForInitOrAThrow)
{
    ui::AnimationManager animations;
    ui::UIContext context { *processor, processor->getParameters(), processor->getParameterCache(), animations };
    TopNav bar (context, *processor);

    for (const auto* patch : { "Init", "Random" })
    {
        // A fresh processor is already named Init, so that case runs first and needs no step of
        // its own; randomize then changes the name.
        if (juce::String (patch) == "Random")
            presets().randomize();

        ASSERT_EQ (presets().getCurrentName(), patch);
        const auto menu = bar.buildPresetMenu();
        for (const auto& category : itemsOf (menu))
            if (category.isSubMenu)
                for (const auto& item : itemsOf (*subMenu (menu, category.text)))
                    EXPECT_FALSE (item.ticked) << patch << ": " << item.text;
    }
}

// The two names test the sort order. Saved as Beta, then alpha, they must be listed as alpha,
// Beta; a comparison by character code would put the capital B first.
TEST_F (TopNavTest, WithAUserPresetLoadedTheMenuTicksItInsideYoursAndOffersDelete)
{
    ASSERT_TRUE (presets().saveUserPreset ("Beta"));
    ASSERT_TRUE (presets().saveUserPreset ("alpha"));
    ASSERT_TRUE (presets().loadUserPreset ("Beta"));

    const auto editor = openEditor();
    const auto menu = editor->getTopNav().buildPresetMenu();

    const auto* yours = subMenu (menu, "YOURS");
    ASSERT_NE (yours, nullptr);
    const auto userItems = itemsOf (*yours);
    ASSERT_EQ (userItems.size(), 2u);
    EXPECT_EQ (userItems[0].text, "alpha");
    EXPECT_EQ (userItems[0].id, kNumFactory + 1);
    EXPECT_FALSE (userItems[0].ticked);
    EXPECT_EQ (userItems[1].text, "Beta");
    EXPECT_EQ (userItems[1].id, kNumFactory + 2);
    EXPECT_TRUE (userItems[1].ticked);

    const auto items = itemsOf (menu);
    EXPECT_EQ (items[items.size() - 2].id, TopNav::kSaveAsItemId);
    EXPECT_EQ (items.back().text, "DELETE THIS PRESET");
    EXPECT_EQ (items.back().id, TopNav::kDeleteItemId);

    // Feeds in ids as if the menu had closed with them: kNumFactory + 1 is the first user preset,
    // alpha, and 3 is factory index 2.
    TopNav::handlePresetMenuResult (&editor->getTopNav(), kNumFactory + 1, kNumFactory);
    EXPECT_EQ (presets().getCurrentName(), "alpha");
    TopNav::handlePresetMenuResult (&editor->getTopNav(), 3, kNumFactory);
    EXPECT_EQ (shownName (editor->getTopNav()), PresetManager::getFactoryPresets()[2].name);
}

// Stepping runs in a ring over the factory presets and then the user presets. Zed is saved before
// Mid, so arriving at Zed shows that the last by name is meant, not the last saved.
TEST_F (TopNavTest, PreviousFromTheFirstFactoryPresetWrapsToTheLastPreset)
{
    const auto editor = openEditor();
    auto& bar = editor->getTopNav();

    presets().loadFactoryPreset (0);
    click (bar, kPreviousTip);
    EXPECT_EQ (shownName (bar), PresetManager::getFactoryPresets().back().name) << "no user presets";

    ASSERT_TRUE (presets().saveUserPreset ("Zed"));
    ASSERT_TRUE (presets().saveUserPreset ("Mid"));
    presets().loadFactoryPreset (0);
    click (bar, kPreviousTip);
    EXPECT_EQ (shownName (bar), userPresetShown ("Zed")) << "the last user preset";
}

// Follows the ways a typed name can go: trimmed and written, refused with a warning, or dropped in
// silence when trimming leaves nothing. The file count staying at 1 shows that no refused name was
// written in some altered form.
TEST_F (TopNavTest, SavingTrimsTheNameAndARefusedNameWarnsAndWritesNothing)
{
    const auto editor = openEditor();
    auto& bar = editor->getTopNav();

    bar.promptToSavePreset();
    ASSERT_NE (openAlert(), nullptr);
    EXPECT_EQ (openAlert()->getTextEditorContents ("name"), "Init") << "the current name, without a mark";
    answer (*openAlert(), 0);

    saveAs (bar, "   Hot Wings \t ");
    EXPECT_TRUE (presetFile ("Hot Wings").existsAsFile());
    EXPECT_EQ (shownName (bar), userPresetShown ("Hot Wings"));
    EXPECT_EQ (numPresetFiles(), 1);

    for (const auto* refused : { "a/b", "what?", "..", "back\\slash" })
    {
        SCOPED_TRACE (refused);
        saveAs (bar, refused);
        auto* warning = openAlert();
        ASSERT_NE (warning, nullptr);
        EXPECT_EQ (warning->getName(), "THAT NAME WILL NOT WORK");
        answer (*warning, 0);
        EXPECT_EQ (openAlert(), nullptr) << "the save dialog does not reopen";
        EXPECT_EQ (numPresetFiles(), 1);
        EXPECT_EQ (shownName (bar), userPresetShown ("Hot Wings"));
    }

    saveAs (bar, "   ");
    EXPECT_EQ (openAlert(), nullptr) << "a blank name is ignored without a message";
    EXPECT_EQ (numPresetFiles(), 1);
}

// A control is moved between the saves, so a replaced file has to differ from the old text. The
// trailing space in the second name shows that names are compared after trimming.
TEST_F (TopNavTest, SavingOverAListedNameAsksFirst)
{
    const auto editor = openEditor();
    auto& bar = editor->getTopNav();

    saveAs (bar, "Keeper");
    const auto saved = presetFile ("Keeper").loadFileAsString();
    setPlain (param::zovaz, 12.0f);

    saveAs (bar, "Keeper ");
    auto* question = openAlert();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getName(), "REPLACE PRESET");
    answer (*question, 0);
    EXPECT_EQ (presetFile ("Keeper").loadFileAsString(), saved) << "CANCEL keeps the old preset";

    saveAs (bar, "Keeper");
    // Result 1 confirms. The text changes while the count stays at 1, so the file was overwritten
    // and no second one was added.
    answer (*openAlert(), 1);
    EXPECT_NE (presetFile ("Keeper").loadFileAsString(), saved);
    EXPECT_EQ (numPresetFiles(), 1);
}

// A throw keeps the index of the user preset it replaced but is named "Random": deleting "this
// preset" then would delete whatever the user saved as "Random", and the preset it came from is
// not playing any more.
TEST_F (TopNavTest, AThrowOverAUserPresetOffersNoDelete)
{
    // A file named Random has to exist, or there would be nothing for a mistaken delete to hit.
    ASSERT_TRUE (presets().saveUserPreset ("Random"));
    ASSERT_TRUE (presets().saveUserPreset ("Lead"));
    ASSERT_TRUE (presets().loadUserPreset ("Lead"));
    presets().randomize();
    const auto editor = openEditor();

    for (const auto& item : itemsOf (editor->getTopNav().buildPresetMenu()))
        EXPECT_NE (item.id, TopNav::kDeleteItemId) << item.text;
    EXPECT_TRUE (presetFile ("Random").existsAsFile());
}

// Opens the box twice, first cancelled and then confirmed. The current preset's entry is gone
// after the delete, so the current index has to move to an existing one, factory preset 0.
TEST_F (TopNavTest, DeletingTheCurrentUserPresetLoadsTheFirstFactoryPreset)
{
    ASSERT_TRUE (presets().saveUserPreset ("Doomed"));
    ASSERT_TRUE (presets().loadUserPreset ("Doomed"));
    const auto editor = openEditor();
    auto& bar = editor->getTopNav();

    bar.promptToDeletePreset();
    ASSERT_NE (openAlert(), nullptr);
    EXPECT_EQ (openAlert()->getName(), "DELETE PRESET");
    answer (*openAlert(), 0);
    EXPECT_TRUE (presetFile ("Doomed").existsAsFile()) << "CANCEL";

    bar.promptToDeletePreset();
    answer (*openAlert(), 1);
    EXPECT_FALSE (presetFile ("Doomed").existsAsFile());
    EXPECT_EQ (presets().getCurrentIndex(), 0);
    EXPECT_EQ (shownName (bar), PresetManager::getFactoryPresets()[0].name);
}

// Follows the star through its changes: a randomize sets it, loading a preset clears it, turning a
// control afterwards does not bring it back, and saving a thrown patch removes it.
TEST_F (TopNavTest, RandomizeMarksTheNameMovingAControlDoesNotAndSavingClearsTheMark)
{
    const auto editor = openEditor();
    auto& bar = editor->getTopNav();

    click (bar, kRandomizeTip);
    EXPECT_EQ (shownName (bar), "Random *");

    presets().loadFactoryPreset (2);
    setPlain (param::zovaz, 3.0f);
    EXPECT_EQ (shownName (bar), PresetManager::getFactoryPresets()[2].name);

    click (bar, kRandomizeTip);
    saveAs (bar, "Lucky");
    EXPECT_EQ (shownName (bar), userPresetShown ("Lucky"));
}

// The lit slot must stay lit when clicked again, so a slot button cannot simply flip its state
// with each click.
TEST_F (TopNavTest, DoubleClickOnBMakesItActiveAndResetsItAndTheLitSlotStaysLit)
{
    const auto editor = openEditor();
    auto& bar = editor->getTopNav();
    auto& slotA = button (bar, kSlotATip);
    auto& slotB = button (bar, kSlotBTip);
    EXPECT_TRUE (slotA.getToggleState());

    click (bar, kSlotATip);
    EXPECT_TRUE (slotA.getToggleState()) << "a click on the lit slot";
    EXPECT_FALSE (slotB.getToggleState());

    // Both slots get factory preset 4 first. B then has something to lose, so the reset shows in
    // its parameters, while A must still hold the preset at the end.
    presets().loadFactoryPreset (4);
    processor->copySlotToOther();
    doubleClick (bar, kSlotBTip);

    EXPECT_EQ (processor->getActiveSlot(), 1);
    EXPECT_TRUE (slotB.getToggleState());
    EXPECT_FALSE (slotA.getToggleState());
    EXPECT_EQ (shownName (bar), "Init");
    // Goes through the whole parameter table, so a parameter the reset leaves out fails under its
    // own id.
    for (const auto& entry : kParamSpecs)
    {
        const auto& parameter = *processor->getParameters().getParameter (entry.id);
        EXPECT_FLOAT_EQ (parameter.getValue(), parameter.getDefaultValue()) << entry.id;
    }

    click (bar, kSlotATip);
    EXPECT_EQ (shownName (bar), PresetManager::getFactoryPresets()[4].name) << "A kept its preset";
}

// The Tab order comes from the editor's own focus traverser. The children are cast and counted as
// well, so a new child, or one that is not a GlassButton, fails here until the test is adapted.
TEST_F (TopNavTest, EveryButtonIsReachableByTabWithATitleAndReturnActivates)
{
    const auto editor = openEditor();
    auto& bar = editor->getTopNav();

    const auto traverser = editor->createKeyboardFocusTraverser();
    const auto reachable = traverser->getAllComponents (editor.get());
    for (auto* child : bar.getChildren())
    {
        auto* glass = dynamic_cast<ui::GlassButton*> (child);
        ASSERT_NE (glass, nullptr);
        EXPECT_NE (std::find (reachable.begin(), reachable.end(), child), reachable.end()) << glass->getTooltip();
        EXPECT_TRUE (accessibleTitle (*glass).isNotEmpty()) << glass->getTooltip();
    }
    EXPECT_EQ (bar.getNumChildComponents(), 9);

    EXPECT_TRUE (ui::test::pressKey (button (bar, kSettingsTip), juce::KeyPress::returnKey));
    EXPECT_TRUE (editor->getSettingsOverlay().isVisible());
    // Closed again so that the overlay is not in the way of the presses that follow.
    editor->getSettingsOverlay().hide();

    EXPECT_TRUE (ui::test::pressKey (button (bar, kSimpleTip), juce::KeyPress::returnKey));
    EXPECT_TRUE (editor->isSimpleMode());
    click (bar, kSimpleTip);
    EXPECT_FALSE (editor->isSimpleMode());

    // The change comes from the editor this time, so the button has to follow without being
    // clicked.
    editor->setSimpleMode (true, true);
    EXPECT_TRUE (button (bar, kSimpleTip).getToggleState()) << "the editor sets the switch";
}

// Opens a menu and a save dialog together and destroys the editor under them. A SafePointer turns
// null when its component is deleted, which lets the test ask whether bar and dialog are gone
// without touching freed memory.
TEST_F (TopNavTest, ClosingTheEditorClosesItsDialogsUnansweredAndWritesNothing)
{
    ASSERT_TRUE (presets().saveUserPreset ("Survivor"));
    ASSERT_TRUE (presets().loadUserPreset ("Survivor"));
    // Counted before the editor opens, so a window left behind shows up as a difference at the
    // end.
    const auto desktopWindows = juce::Desktop::getInstance().getNumComponents();
    auto editor = openEditor();
    juce::Component::SafePointer<TopNav> bar (&editor->getTopNav());

    bar->showPresetMenu();
    bar->promptToSavePreset();
    juce::Component::SafePointer<juce::AlertWindow> saveDialog (openAlert());
    ASSERT_NE (saveDialog, nullptr);
    saveDialog->getTextEditor ("name")->setText ("Ghost");

    editor.reset();
    EXPECT_TRUE (bar == nullptr);
    EXPECT_TRUE (saveDialog == nullptr) << "the dialog goes with its editor";

    // A menu answer that arrives after the editor closed acts on nothing.
    TopNav::handlePresetMenuResult (bar, 1, kNumFactory);
    TopNav::handlePresetMenuResult (bar, TopNav::kDeleteItemId, kNumFactory);
    TopNav::handlePresetMenuResult (bar, TopNav::kSaveAsItemId, kNumFactory);
    // Lets the menu's window close before the desktop's windows are counted.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();

    EXPECT_EQ (openAlert(), nullptr);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows);
    EXPECT_FALSE (presetFile ("Ghost").existsAsFile());
    EXPECT_TRUE (presetFile ("Survivor").existsAsFile());
    EXPECT_EQ (presets().getCurrentName(), "Survivor");

    // The same with the delete box: closing the editor must count as no answer, so the file stays.
    editor = openEditor();
    editor->getTopNav().promptToDeletePreset();
    ASSERT_NE (openAlert(), nullptr);
    editor.reset();
    pumpMessages();
    EXPECT_EQ (openAlert(), nullptr);
    EXPECT_TRUE (presetFile ("Survivor").existsAsFile());
}

// The second processor is built before the preset is written, so its list is out of date until
// refreshUserPresets is called. Comparing the two processors then tests the way through the file,
// from save to load.
TEST_F (TopNavTest, APresetSavedFromTheBarLoadsInASecondInstanceWithEveryParameter)
{
    CindralProcessor second;
    ui::AnimationManager animations;
    ui::UIContext context { second, second.getParameters(), second.getParameterCache(), animations };
    TopNav secondBar (context, second);

    presets().randomize();
    // Set after the throw, so these three hold the given values whatever the throw did with them.
    setPlain (param::scatterSeed, 4321.0f);
    setPlain (param::oversample, 2.0f);
    setPlain (param::keySense, 77.0f);
    const auto editor = openEditor();
    saveAs (editor->getTopNav(), "Shared");
    ASSERT_TRUE (presetFile ("Shared").existsAsFile());

    EXPECT_EQ (subMenu (secondBar.buildPresetMenu(), "YOURS"), nullptr) << "not before its next scan";
    second.getPresetManager().refreshUserPresets();
    // Kept in a variable because yours points into it.
    const auto menu = secondBar.buildPresetMenu();
    const auto* yours = subMenu (menu, "YOURS");
    ASSERT_NE (yours, nullptr);
    const auto items = itemsOf (*yours);
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0].text, "Shared");

    TopNav::handlePresetMenuResult (&secondBar, items[0].id, kNumFactory);
    EXPECT_EQ (shownName (secondBar), userPresetShown ("Shared"));
    // Compares normalised values. A tolerance of 0.00001 leaves room for rounding when a value is
    // written to the file and read back.
    for (const auto& entry : kParamSpecs)
        EXPECT_NEAR (second.getParameters().getParameter (entry.id)->getValue(),
                     processor->getParameters().getParameter (entry.id)->getValue(), 1e-5f)
            << entry.id;
}

/** Keys as the window's peer hands them over: to the focused component, then up its parents. */
void typeInto (juce::Component& window, const juce::String& text)
{
    // Keys go to the window's peer and not straight to the text field, so keyboard focus decides
    // where they end up. Each KeyPress carries the character both as key code and as text; the
    // text is what an editor field inserts.
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    for (const auto character : text)
        peer->handleKeyPress (juce::KeyPress ((int) character, {}, character));
}

void pressReturn (juce::Component& window)
{
    ASSERT_NE (window.getPeer(), nullptr);
    // The window may be deleted while messages are pumped, so callers must not use it after this
    // function returns.
    window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages();
}

TEST_F (TopNavTest, TheSaveDialogsFieldTakesTheKeysAndAUserPresetIsToldApartFromAFactoryOne)
{
    const auto editor = openEditor();
    auto& bar = editor->getTopNav();
    presets().loadFactoryPreset (factoryIndexOf ("Bass Teeth"));

    bar.promptToSavePreset();
    pumpMessages(); // the dialog settles before a person can type
    auto* dialog = openAlert();
    ASSERT_NE (dialog, nullptr);
    auto* field = dialog->getTextEditor ("name");
    EXPECT_TRUE (field->hasKeyboardFocus (false));
    // The selection matters for the typing below: without it the new characters would be added to
    // the offered name instead of replacing it.
    EXPECT_EQ (field->getHighlightedText(), "Bass Teeth") << "the offered name is selected";

    typeInto (*dialog, "My Roast");
    EXPECT_EQ (field->getText(), "My Roast") << "typing replaces the offered name";
    pressReturn (*dialog);

    EXPECT_EQ (openAlert(), nullptr);
    EXPECT_TRUE (presetFile ("My Roast").existsAsFile());
    EXPECT_FALSE (presetFile ("Bass Teeth").existsAsFile());
    EXPECT_EQ (shownName (bar), userPresetShown ("My Roast"));

    // Saved under a factory preset's name, the bar and the menu still tell the two apart.
    presets().loadFactoryPreset (factoryIndexOf ("Bass Teeth"));
    bar.promptToSavePreset();
    pumpMessages();
    // Accepts the offered name as it stands. No replace question is expected, since no user preset
    // has that name yet.
    pressReturn (*openAlert());
    EXPECT_EQ (shownName (bar), userPresetShown ("Bass Teeth"));
    presets().loadFactoryPreset (factoryIndexOf ("Bass Teeth"));
    EXPECT_EQ (shownName (bar), "Bass Teeth");

    const auto menu = bar.buildPresetMenu();
    const auto* yours = subMenu (menu, "YOURS");
    ASSERT_NE (yours, nullptr);
    // Bass Teeth and My Roast in name order, so entry 0 is the one that shares its name with the
    // factory preset now playing.
    EXPECT_EQ (itemsOf (*yours).size(), 2u);
    EXPECT_FALSE (itemsOf (*yours)[0].ticked) << "the factory preset plays, not the user's";
}

// Return must never replace or delete a preset; the boxes open over the editor, above it.
TEST_F (TopNavTest, ReturnNeverReplacesOrDeletesAndTheBoxesOpenOverTheEditor)
{
    ASSERT_TRUE (presets().saveUserPreset ("Keeper"));
    ASSERT_TRUE (presets().loadUserPreset ("Keeper"));
    const auto saved = presetFile ("Keeper").loadFileAsString();
    const auto editor = openEditor();
    auto& bar = editor->getTopNav();

    bar.promptToDeletePreset();
    pumpMessages();
    auto* box = openAlert();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isAlwaysOnTop());
    // Horizontal plus vertical distance between the two centres; 2 pixels are allowed, as halving
    // odd sizes rounds.
    const auto offset = box->getBounds().getCentre() - editor->getScreenBounds().getCentre();
    EXPECT_LE (std::abs (offset.x) + std::abs (offset.y), 2) << "centred over the editor";
    pressReturn (*box);
    EXPECT_EQ (openAlert(), nullptr);
    EXPECT_TRUE (presetFile ("Keeper").existsAsFile()) << "Return cancels the delete";

    // Makes the patch differ from the file, so an unwanted replace would change the saved text.
    setPlain (param::zovaz, 12.0f);
    bar.promptToSavePreset();
    pumpMessages();
    // In the save dialog Return does confirm. The offered name Keeper is already listed, so the
    // replace question follows.
    pressReturn (*openAlert());
    pumpMessages();
    auto* replace = openAlert();
    ASSERT_NE (replace, nullptr);
    EXPECT_EQ (replace->getName(), "REPLACE PRESET");
    pressReturn (*replace);
    EXPECT_EQ (openAlert(), nullptr);
    EXPECT_EQ (presetFile ("Keeper").loadFileAsString(), saved) << "Return cancels the replace";
}

// Name and sound are checked together: after each switch, undo or redo the shown name must belong
// to the values that play, which is why zovaz is read along with it.
TEST_F (TopNavTest, TheBarNamesWhatPlaysAfterASlotSwitchAnUndoAndARedo)
{
    const auto editor = openEditor();
    auto& bar = editor->getTopNav();
    const auto zovaz = [this] { return processor->getParameters().getParameter ("zovaz")->getValue(); };

    // Slot B was never used: it plays the default patch, and says so.
    presets().loadFactoryPreset (factoryIndexOf ("Light Toast"));
    click (bar, kSlotBTip);
    EXPECT_EQ (shownName (bar), "Init");
    EXPECT_FLOAT_EQ (zovaz(), processor->getParameters().getParameter ("zovaz")->getDefaultValue());
    click (bar, kSlotATip);
    EXPECT_EQ (shownName (bar), "Light Toast");

    const auto toasted = zovaz();
    // A throw has to be a single undo step that includes the name: one undo brings back both Light
    // Toast and its value, and one redo brings back both of the throw's.
    click (bar, kRandomizeTip);
    EXPECT_EQ (shownName (bar), "Random *");
    const auto randomZovaz = zovaz();

    EXPECT_TRUE (ui::test::pressKey (*editor, 'z', juce::ModifierKeys::commandModifier));
    EXPECT_EQ (shownName (bar), "Light Toast");
    EXPECT_FLOAT_EQ (zovaz(), toasted);

    EXPECT_TRUE (ui::test::pressKey (*editor, 'z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (shownName (bar), "Random *");
    EXPECT_FLOAT_EQ (zovaz(), randomZovaz);

    click (bar, kPreviousTip);
    // A throw keeps the index of the preset it replaced, so stepping back from it lands one before
    // Light Toast. Light Toast must not be first in the bank, or this index would fall below zero.
    const auto previousName = PresetManager::getFactoryPresets()[(size_t) factoryIndexOf ("Light Toast") - 1].name;
    EXPECT_EQ (shownName (bar), previousName);
    EXPECT_TRUE (ui::test::pressKey (*editor, 'z', juce::ModifierKeys::commandModifier));
    EXPECT_EQ (shownName (bar), "Random *") << "a preset load is one step too";
    EXPECT_FLOAT_EQ (zovaz(), randomZovaz);
}

// Stores a session with B active, goes back to A, opens the editor and restores the session as a
// host would. Nothing is clicked, so the lights have to follow the processor's state; settling
// gives the bar the ticks to do so.
TEST_F (TopNavTest, TheSlotLightsFollowAHostRestoringItsSession)
{
    processor->selectSlot (1);
    juce::MemoryBlock sessionOnB;
    processor->getStateInformation (sessionOnB);
    processor->selectSlot (0);

    const auto editor = openEditor();
    auto& bar = editor->getTopNav();
    ASSERT_TRUE (button (bar, kSlotATip).getToggleState());

    processor->setStateInformation (sessionOnB.getData(), (int) sessionOnB.getSize());
    ui::test::settle (editor->getAnimations());
    EXPECT_TRUE (button (bar, kSlotBTip).getToggleState());
    EXPECT_FALSE (button (bar, kSlotATip).getToggleState());
}

// The file is deleted directly on disk, not through the manager, which is not told. The cases pair
// both directions with U2 being the current preset or the neighbour: from U1, Next has to pass U2
// and load U3.
TEST_F (TopNavTest, SteppingGoesPastAUserPresetWhoseFileWasDeletedElsewhere)
{
    for (const auto* name : { "U1", "U2", "U3" })
        ASSERT_TRUE (presets().saveUserPreset (name));
    const auto editor = openEditor();
    auto& bar = editor->getTopNav();

    struct Case { const char* from; const char* deleted; const juce::String* tip; const char* expected; };
    const Case cases[] { { "U2", "U2", &kNextTip, "U3" },   { "U2", "U2", &kPreviousTip, "U1" },
                         { "U1", "U2", &kNextTip, "U3" },   { "U3", "U2", &kPreviousTip, "U1" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " with " + c.deleted + " deleted");
        // Each case deletes U2, so the missing file is written again before the next one starts.
        for (const auto* name : { "U1", "U2", "U3" })
            if (! presetFile (name).existsAsFile())
                ASSERT_TRUE (presets().saveUserPreset (name));
        ASSERT_TRUE (presets().loadUserPreset (c.from));
        ASSERT_TRUE (presetFile (c.deleted).deleteFile());

        click (bar, *c.tip);
        EXPECT_EQ (shownName (bar), userPresetShown (c.expected));
    }
}

// The name has to be cut before the star is added, so the text ends in dots and then the star. The
// finished text is measured with both marks, as it is the whole that has to fit the caption.
TEST_F (TopNavTest, ALongNameIsCutShortInsideTheBarWithItsPlaceAndMark)
{
    const auto editor = openEditor();
    auto& bar = editor->getTopNav();
    auto& browse = button (bar, kBrowseTip);

    ASSERT_TRUE (presets().saveUserPreset ("An Extraordinarily Long Name For A Roast"));
    // Keeps the index and name and turns on the flag that shows the star; the bar is then told to
    // read them again.
    presets().setPresetInfo (presets().getCurrentIndex(), presets().getCurrentName(), true);
    bar.refreshPresetName();

    const auto shown = shownName (bar);
    EXPECT_TRUE (shown.startsWith (userPresetShown ("An "))) << shown;
    EXPECT_TRUE (shown.endsWith ("... *")) << shown;
    EXPECT_LE (ui::labelWidth (shown, ui::TypeStyle::Control), browse.getCaptionWidth());
}

/** The bar's strip of the editor in each state, stacked top to bottom. */
TEST_F (TopNavTest, LooksAsDesignedInItsStates)
{
    ASSERT_TRUE (presets().saveUserPreset ("Sunday Roast"));

    for (const auto scale : { 1, 2 })
    {
        // A fresh processor for each scale, because the first pass ends with slot B active. The
        // editor of that pass has already gone out of scope, so none is left working on the
        // processor replaced here.
        processor = std::make_unique<CindralProcessor>();
        processor->editorScale = 1.0f;
        const auto editor = openEditor();
        auto& bar = editor->getTopNav();
        editor->setSize (1200 * scale, 748 * scale);
        // At scale 2 the editor is 2400 x 1496 and this strip 2400 x 116. The snapshot below is
        // taken at 1.0 because the editor itself has grown.
        const auto strip = juce::Rectangle<int> (0, 0, 1200, 58) * scale;
        juce::Image sheet (juce::Image::ARGB, strip.getWidth(), strip.getHeight() * 4, true);
        juce::Graphics g (sheet);
        int row = 0;

        // Lets animations end, then draws the bar into the next of four rows. The states build on
        // one another, so the order of the calls is part of the reference image.
        const auto capture = [&]
        {
            ui::test::settle (editor->getAnimations());
            g.drawImageAt (editor->createComponentSnapshot (strip, true, 1.0f), 0, strip.getHeight() * row++);
        };

        presets().loadFactoryPreset (2);
        capture();

        presets().loadUserPreset ("Sunday Roast");
        presets().setPresetInfo (presets().getCurrentIndex(), "Sunday Roast", true);
        capture();

        processor->selectSlot (1);
        bar.refreshSlotButtons();
        capture();

        // Neither button gets a mouseExit, so both are lit in the last row.
        for (const auto* tip : { &kBrowseTip, &kRandomizeTip })
        {
            auto& hovered = button (bar, *tip);
            hovered.mouseEnter (ui::test::Pointer (hovered).event (hovered.getLocalBounds().getCentre().toFloat(), {}));
        }
        capture();

        EXPECT_TRUE (test::matchesReferenceImage (sheet, "topnav-" + juce::String (scale) + "x"));
    }
}

/** The desktop windows whose name is `name`, in the order they opened. */
std::vector<juce::Component*> desktopWindowsNamed (const juce::String& name)
{
    std::vector<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window->getName() == name && window->isVisible())
            windows.push_back (window);
    return windows;
}

/** Snapshots laid side by side on the editor's canvas, top-aligned, 16 px apart. */
juce::Image sideBySide (const std::vector<juce::Image>& images)
{
    constexpr int gap = 16;
    // One gap before the first image and one after each. Images of 200 x 300 and 100 x 250 give a
    // width of 16 + 216 + 116 = 348 and a height of 300 + 32 = 332, with the second image at x
    // 232.
    int width = gap, height = 0;
    for (const auto& image : images)
    {
        width += image.getWidth() + gap;
        height = std::max (height, image.getHeight());
    }

    juce::Image sheet (juce::Image::ARGB, width, height + 2 * gap, true);
    juce::Graphics g (sheet);
    g.fillAll (ui::tokens().colours.canvas);
    int x = gap;
    for (const auto& image : images)
    {
        g.drawImageAt (image, x, gap);
        x += image.getWidth() + gap;
    }
    return sheet;
}

juce::Image snapshot (juce::Component& window, int scale)
{
    // The window keeps its size and only the image drawn from it is scaled, so one open box yields
    // both the 1x and the 2x picture.
    return window.createComponentSnapshot (window.getLocalBounds(), true, (float) scale);
}

// The preset menu with a category open, and the save and delete boxes, as the user sees them.
TEST_F (TopNavTest, TheMenuAndTheBoxesLookLikeTheProduct)
{
    ASSERT_TRUE (presets().saveUserPreset ("Sunday Roast"));
    ASSERT_TRUE (presets().loadUserPreset ("Sunday Roast"));
    const auto editor = openEditor();
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto& bar = editor->getTopNav();

    // No pause for messages while the menu is open: a menu whose process has no focused window
    // on a bare X server closes on its own.
    bar.showPresetMenu();
    auto menus = desktopWindowsNamed ("menu");
    ASSERT_EQ (menus.size(), 1u);
    // Down selects the first category and Right opens it. The windows are then listed again,
    // because the earlier list holds the main menu alone; in order of opening, 0 is the menu and 1
    // the category.
    menus[0]->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menus[0]->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    menus = desktopWindowsNamed ("menu");
    ASSERT_EQ (menus.size(), 2u) << "the first category opens beside the menu";

    for (const auto scale : { 1, 2 })
        EXPECT_TRUE (test::matchesReferenceImage (sideBySide ({ snapshot (*menus[0], scale), snapshot (*menus[1], scale) }),
                                                  "preset-menu-" + juce::String (scale) + "x"));
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();

    bar.promptToSavePreset();
    pumpMessages();
    auto* saveDialog = openAlert();
    ASSERT_NE (saveDialog, nullptr);
    // Both sizes are taken now, because the dialog is answered before the delete box opens. Scale
    // 1 is at index 0 and scale 2 at index 1, hence the scale - 1 below.
    std::vector<juce::Image> saveShots { snapshot (*saveDialog, 1), snapshot (*saveDialog, 2) };
    answer (*saveDialog, 0);

    bar.promptToDeletePreset();
    pumpMessages();
    auto* deleteBox = openAlert();
    ASSERT_NE (deleteBox, nullptr);
    for (const auto scale : { 1, 2 })
        EXPECT_TRUE (test::matchesReferenceImage (sideBySide ({ saveShots[(size_t) scale - 1], snapshot (*deleteBox, scale) }),
                                                  "preset-dialogs-" + juce::String (scale) + "x"));
    answer (*deleteBox, 0);
}

} // namespace
} // namespace cindral
