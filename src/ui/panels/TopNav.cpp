/*
 * Builds the bar's buttons, wires them to the processor's slots and preset store, and runs the
 * preset menu and the dialogs that follow from it. Look and handlers are set once in the
 * constructor; after that the name and the lit slot are read back from the store and the
 * processor, not kept here. Menu and dialogs are asynchronous, so their callbacks hold a
 * SafePointer to the bar, which may be gone when the answer comes. Saving and deleting go through
 * one dialog after another, held in turn by the single dialog member, before the store is touched.
 */
#include "ui/panels/TopNav.h"

#include "ui/design/DrawingHelpers.h"
#include "ui/resources/ResourceCache.h"

namespace cindral::ui
{

namespace
{
    // bounds is the area the component takes up in the bar; the face size is handed to the button
    // separately and is smaller, such as 36 by 28 inside 44 by 44.
    struct ButtonLayout
    {
        juce::Rectangle<int> bounds;
        int faceWidth;
        int faceHeight;
        const char* text;
        const char* icon;
        const char* tooltip;
    };

    const ButtonLayout kSimpleMode { { 200, 7, 44, 44 }, 36, 36, "", "icon_simple.svg",
                                     "Simple mode: the one knob and the frequency it boosts, and nothing else." };
    // The bounds of the three preset buttons touch: 280 + 44 = 324, where browse starts, and 324 +
    // 344 = 668, where next starts. Changing one width means moving its neighbours.
    const ButtonLayout kPrevious { { 280, 7, 44, 44 }, 36, 28, "<", "", "Previous preset" };
    const ButtonLayout kBrowse { { 324, 7, 344, 44 }, 220, 28, "", "", "Browse presets" };
    const ButtonLayout kNext { { 668, 7, 44, 44 }, 36, 28, ">", "", "Next preset" };
    const ButtonLayout kSlotA { { 740, 7, 44, 44 }, 32, 28, "A", "", "Recall slot A. Double-click to reset it to defaults." };
    const ButtonLayout kSlotB { { 784, 7, 44, 44 }, 32, 28, "B", "", "Recall slot B. Double-click to reset it to defaults." };
    const ButtonLayout kCopy { { 832, 7, 64, 44 }, 48, 28, "COPY", "", "Copy the active slot to the other one" };
    const ButtonLayout kRandomize { { 920, 7, 172, 44 }, 124, 32, "RANDOMIZE", "icon_dice.svg",
                                    "Randomize the patch. Low Cut, Output and Auto Gain are left where you put them." };
    const ButtonLayout kSettings { { 1140, 7, 44, 44 }, 32, 28, "", "settings.svg", "Settings" };

    const juce::Point<int> kBrandOrigin { 16, 7 };
    constexpr float kBrandTitleHeight = 19.0f;
    constexpr float kBrandTitleMinimumScale = 0.94f;
    // The brand's own off-white, the same on every theme.
    const juce::Colour kBrandTitleColour { 0xfff3f0ea };

    // The numbers the processor knows the slots by: they are passed to selectSlot and resetSlot
    // and compared with getActiveSlot.
    constexpr int kSlotIndexA = 0;
    constexpr int kSlotIndexB = 1;

    const juce::String kDirtyMark (" *");
    const juce::String kNameField ("name");

    // Finds a dialog's button by its exact caption among the direct children, and gives null when
    // none matches.
    juce::Component* buttonNamed (juce::AlertWindow& box, const juce::String& text)
    {
        for (auto* child : box.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                return button;
        return nullptr;
    }

    // Compares names as the platform's file system would, since each name becomes a file. Where
    // case is ignored, "Pad" and "pad" are the same preset and saving one must ask about the
    // other; where it counts, they are two.
    bool isListed (const juce::StringArray& names, const juce::String& name)
    {
        return names.contains (name, ! juce::File::areFileNamesCaseSensitive());
    }

    // With these values the first try is made at once with 20 left and the last with 1 left, 19
    // waits or 950 ms later. The call that arrives with 0 left only returns.
    constexpr int kFocusRetryMs = 50;
    constexpr int kFocusTries = 20;

    /** Gives a dialog's control the keys once its window can take them. A window the host's
        window system maps a moment after it was opened turns away a focus request made before
        that, so the request is repeated until the control has the keys, for up to a second. */
    void focusOnceShown (juce::Component::SafePointer<juce::Component> control, int triesLeft)
    {
        // Tested afresh on every retry: the dialog may have been answered and deleted in between,
        // which empties the SafePointer, or the control may have the keys by now.
        if (control == nullptr || control->hasKeyboardFocus (false) || triesLeft <= 0)
            return;

        if (auto* window = control->getTopLevelComponent())
            window->toFront (true);
        control->grabKeyboardFocus();

        if (! control->hasKeyboardFocus (false))
            juce::Timer::callAfterDelay (kFocusRetryMs, [control, triesLeft] { focusOnceShown (control, triesLeft - 1); });
    }
}

TopNav::TopNav (UIContext& contextToUse, CindralProcessor& processorToUse)
    : AnimatedComponent (contextToUse.animations),
      context (contextToUse),
      processor (processorToUse),
      previousButton (animations), nextButton (animations), browseButton (animations),
      slotAButton (animations), slotBButton (animations), copyButton (animations),
      randomizeButton (animations), simpleModeButton (animations), settingsButton (animations)
{
    configureButtons();
    connectHandlers();

    // The handler captures this, so it must not outlive the bar; the destructor takes it out
    // again.
    presets().onChange = [this] { refreshPresetName(); };
    refreshPresetName();
    refreshSlotButtons();
}

TopNav::~TopNav()
{
    // The store is reached through the processor and is not owned here, so a change after this
    // point would otherwise call into a destroyed bar.
    presets().onChange = nullptr;

    // JUCE 7 leaves a menu open when the component it hangs from goes away, and not every
    // plug-in wrapper closes menus with the editor: without this the menu would outlive the window.
    if (presetMenuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
}

void TopNav::configureButtons()
{
    // A new button needs a row here for its look and a line in resized for its place; this loop
    // does not position anything.
    const std::pair<GlassButton*, const ButtonLayout*> buttons[] {
        { &previousButton, &kPrevious }, { &nextButton, &kNext }, { &browseButton, &kBrowse },
        { &slotAButton, &kSlotA }, { &slotBButton, &kSlotB }, { &copyButton, &kCopy },
        { &randomizeButton, &kRandomize }, { &simpleModeButton, &kSimpleMode }, { &settingsButton, &kSettings },
    };

    for (auto [button, layout] : buttons)
    {
        button->setButtonStyle (GlassButton::Style::Key);
        button->setFaceSize (layout->faceWidth, layout->faceHeight);
        button->setText (layout->text);
        button->setIcon (layout->icon);
        button->setTooltip (layout->tooltip);
        button->showsIndicator = false;
        addAndMakeVisible (button);
    }

    // Has to follow the loop, which switches the indicator off for every button and would undo
    // these two lines.
    slotAButton.showsIndicator = true;
    slotBButton.showsIndicator = true;

    simpleModeButton.togglesOnClick = true;
    simpleModeButton.flat = true;

    randomizeButton.emphasised = true;
    randomizeButton.purpleAccent = true;
}

void TopNav::connectHandlers()
{
    previousButton.onClick = [this] { presets().loadPreviousPreset(); refreshPresetName(); };
    nextButton.onClick = [this] { presets().loadNextPreset(); refreshPresetName(); };
    browseButton.onClick = [this] { showPresetMenu(); };

    for (auto [button, slot] : { std::pair { &slotAButton, kSlotIndexA }, std::pair { &slotBButton, kSlotIndexB } })
    {
        // The init-capture copies the index out of the structured binding, which C++17 does not
        // let a lambda capture by plain name. Each button so keeps its own slot number after the
        // loop has ended.
        button->onClick = [this, slot = slot] { processor.selectSlot (slot); refreshSlotButtons(); };
        button->onDoubleClick = [this, slot = slot]
        {
            processor.resetSlot (slot);
            refreshSlotButtons();
            refreshPresetName();
        };
    }

    copyButton.onClick = [this] { processor.copySlotToOther(); };
    randomizeButton.onClick = [this] { presets().randomize(); refreshPresetName(); };

    simpleModeButton.onClick = [this]
    {
        // Calling an empty std::function throws, so an owner that sets no handler is simply not
        // told.
        if (onSimpleModeChanged)
            onSimpleModeChanged (simpleModeButton.getToggleState());
    };

    settingsButton.onClick = [this]
    {
        if (onSettingsClicked)
            onSettingsClicked();
    };
}

void TopNav::refreshPresetName()
{
    // The place and the mark stay whole; a name too long for the bar gives way.
    const auto& manager = presets();
    // The mark holds a middle dot as two UTF-8 bytes, so it goes through CharPointer_UTF8;
    // String's plain constructor expects ASCII.
    const auto place = manager.isUserPreset() ? juce::String (juce::CharPointer_UTF8 (kUserPresetMark)) : juce::String();
    const auto mark = manager.isDirty() ? kDirtyMark : juce::String();
    // The name gets what the caption width leaves after place and mark, all measured in the same
    // type style. A changed user preset called "Pad" reads "YOURS · Pad *", and only "Pad" would
    // be shortened.
    const auto room = browseButton.getCaptionWidth() - labelWidth (place + mark, TypeStyle::Control);
    browseButton.setText (place + shortenedToFit (manager.getCurrentName(), room, TypeStyle::Control) + mark);
}

void TopNav::refreshSlotButtons()
{
    // Both states come from the processor, so a click on the slot that is already active leaves it
    // lit.
    slotAButton.setToggleState (processor.getActiveSlot() == kSlotIndexA);
    slotBButton.setToggleState (processor.getActiveSlot() == kSlotIndexB);
}

bool TopNav::animate (double)
{
    // Looking at slot A alone is enough: a switch between the two slots always changes A's state,
    // and refreshSlotButtons then sets both.
    if (slotAButton.getToggleState() != (processor.getActiveSlot() == kSlotIndexA))
        refreshSlotButtons();
    return false;
}

//==============================================================================
juce::PopupMenu TopNav::buildPresetMenu() const
{
    // Item ids are the preset's index plus one, because a menu answers 0 when it is dismissed.
    // User presets are numbered on from the bank: with 40 factory presets, the user preset at
    // position 2 has index 42 and id 43. handlePresetMenuResult reverses this, so both must change
    // together, and the two lists must not exceed 10000 entries in total or an id would meet
    // kSaveAsItemId.
    const auto& manager = presets();
    const auto& bank = PresetManager::getFactoryPresets();
    const auto numFactoryPresets = (int) bank.size();
    const auto current = manager.getCurrentIndex();
    // The playing preset by its place and its name: "Init" and a throw keep the index of the
    // preset they replaced without being it.
    const auto isPlaying = [&manager, current] (int index, const juce::String& name)
    {
        return index == current && manager.getCurrentName() == name;
    };

    // Submenus appear in the order in which the bank first mentions each category. The inner loop
    // runs over the whole bank every time, so an item keeps its bank index even when a category's
    // presets are scattered.
    juce::StringArray categories;
    for (const auto& preset : bank)
        categories.addIfNotAlreadyThere (preset.category);

    juce::PopupMenu menu;
    for (const auto& category : categories)
    {
        juce::PopupMenu presetsInCategory;
        for (int i = 0; i < numFactoryPresets; ++i)
            if (bank[(size_t) i].category == category)
                presetsInCategory.addItem (i + 1, bank[(size_t) i].name, true, isPlaying (i, bank[(size_t) i].name));

        menu.addSubMenu (category, presetsInCategory);
    }

    const auto& userNames = manager.getUserPresetNames();
    if (! userNames.isEmpty())
    {
        juce::PopupMenu yours;
        for (int j = 0; j < userNames.size(); ++j)
            yours.addItem (numFactoryPresets + j + 1, userNames[j], true, isPlaying (numFactoryPresets + j, userNames[j]));

        menu.addSubMenu ("YOURS", yours);
    }

    menu.addSeparator();
    menu.addItem (kSaveAsItemId, "SAVE AS...");
    // Only while the user preset plays under its own name: a throw or Init keeps its index.
    if (manager.isUserPreset())
        menu.addItem (kDeleteItemId, "DELETE THIS PRESET");

    return menu;
}

void TopNav::showPresetMenu()
{
    const auto numFactoryPresets = (int) PresetManager::getFactoryPresets().size();
    // Set before the menu opens and cleared by its callback. The destructor relies on it, because
    // dismissAllActiveMenus closes every open menu and not just this one.
    presetMenuOpen = true;
    auto menu = buildPresetMenu();
    // The menu is only lent the bar's look and feel, and showMenuAsync returns while the menu is
    // still up.
    menu.setLookAndFeel (&lookAndFeel);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&browseButton),
                                     [bar = juce::Component::SafePointer<TopNav> (this), numFactoryPresets] (int result)
                                     {
                                         if (bar != nullptr)
                                             bar->presetMenuOpen = false;
                                         handlePresetMenuResult (bar, result, numFactoryPresets);
                                     });
}

void TopNav::handlePresetMenuResult (juce::Component::SafePointer<TopNav> bar, int result, int numFactoryPresets)
{
    // Zero means the menu was dismissed without a choice.
    if (bar == nullptr || result <= 0)
        return;

    // The two commands are tested before the id is turned into an index; otherwise 10001 would be
    // taken for a user preset far past the end of the list.
    if (result == kSaveAsItemId)
        return bar->promptToSavePreset();

    if (result == kDeleteItemId)
        return bar->promptToDeletePreset();

    auto& manager = bar->presets();
    // Id 43 with a bank of 40 gives index 42, which is not below 40, so user preset 2 is loaded.
    // Its name is passed as a copy, so the load does not depend on an entry of the store's list
    // staying in place.
    const auto index = result - 1;
    if (index < numFactoryPresets)
        manager.loadFactoryPreset (index);
    else
        manager.loadUserPreset (juce::String (manager.getUserPresetNames()[index - numFactoryPresets]));

    bar->refreshPresetName();
}

//==============================================================================
void TopNav::promptToSavePreset()
{
    // The button numbers are what the callback receives: only 1 leads to a save. The text is read
    // inside the callback, while openDialog still keeps the answered window alive.
    auto window = makeDialog ("SAVE PRESET", "Name it. Saving over an existing name replaces it.");
    window->addTextEditor (kNameField, presets().getCurrentName(), {}, false);
    window->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Typing replaces the offered name at once, and Return saves what the field shows.
    auto* field = window->getTextEditor (kNameField);
    field->setSelectAllWhenFocused (true);

    openDialog (std::move (window), [bar = juce::Component::SafePointer<TopNav> (this)] (int result, juce::AlertWindow& answered)
    {
        handleSaveDialogResult (bar, result, answered.getTextEditorContents (kNameField));
    });
    // The window owns the field. Moving the unique_ptr did not move the window itself, so the
    // pointer still holds, and the request has to come after openDialog because a control that is
    // not on screen cannot take the keys.
    focusOnceShown (field, kFocusTries);
}

std::unique_ptr<juce::AlertWindow> TopNav::makeDialog (const juce::String& title, const juce::String& message)
{
    // The box refers to the bar's look and feel and must not outlive it. Handing the box to
    // openDialog ensures that, since dialog is destroyed before lookAndFeel.
    auto box = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon);
    box->setLookAndFeel (&lookAndFeel);
    return box;
}

// Takes over the box, shows it and returns before it is answered, so whatever onAnswer needs must
// be captured by value or by SafePointer.
void TopNav::openDialog (std::unique_ptr<juce::AlertWindow> box, std::function<void (int, juce::AlertWindow&)> onAnswer)
{
    // Over the editor rather than in the middle of the main display, and above a plug-in window
    // its host keeps on top.
    dialog = std::move (box);
    dialog->setAlwaysOnTop (true);
    dialog->centreAroundComponent (getTopLevelComponent(), dialog->getWidth(), dialog->getHeight());
    // The first argument takes the focus, and the last one, false, keeps JUCE from deleting the
    // box on dismissal: dialog owns it, and it would be deleted twice.
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create ([bar = juce::Component::SafePointer<TopNav> (this),
                                                                   onAnswer = std::move (onAnswer)] (int result)
                             {
                                 // A dialog closed with its editor has already gone and answers nothing.
                                 if (bar == nullptr || bar->dialog == nullptr)
                                     return;

                                 // Taken out of the member before answering, because onAnswer may
                                 // open the next dialog. Storing that one in dialog would
                                 // otherwise delete the window whose text is still being read.
                                 // This one goes when the callback ends.
                                 const auto answered = std::move (bar->dialog);
                                 onAnswer (result, *answered);
                             }),
                             false);
}

void TopNav::showRefusedNameWarning()
{
    // Return and Escape both close it, and nothing follows: the typed name is dropped, and saving
    // starts again from the menu.
    auto warning = makeDialog ("THAT NAME WILL NOT WORK", "A preset name cannot contain  / : * ? \" < > or |.");
    warning->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    openDialog (std::move (warning), [] (int, juce::AlertWindow&) {});
}

void TopNav::handleSaveDialogResult (juce::Component::SafePointer<TopNav> bar, int result, const juce::String& typedName)
{
    // Outer spaces are removed before any test, so " Pad " is saved as "Pad" and a name of spaces
    // alone ends here quietly, like CANCEL.
    const auto name = typedName.trim();
    if (result != 1 || bar == nullptr || name.isEmpty())
        return;

    if (! PresetManager::isAcceptableName (name))
        return bar->showRefusedNameWarning();

    bar->saveAsked (name);
}

void TopNav::saveAsked (const juce::String& name)
{
    // A new name is saved without a question; only one already in the user list needs a
    // confirmation. The lambda keeps its own copy of the name because this call has returned by
    // the time of the answer.
    if (! isListed (presets().getUserPresetNames(), name))
        return save (name);

    confirm ("REPLACE PRESET", "\"" + name + "\" already exists. Replace it?", "REPLACE",
             [bar = juce::Component::SafePointer<TopNav> (this), name]
             {
                 if (bar != nullptr)
                     bar->save (name);
             });
}

// A question whose first answer replaces or removes a file. CANCEL has the keys when it opens
// and answers Return as well as Escape, so only a click, or Tab and then Return, does the deed.
void TopNav::confirm (const juce::String& title, const juce::String& message, const juce::String& action,
                      std::function<void()> onConfirmed)
{
    auto box = makeDialog (title, message);
    box->addButton (action, 1);
    box->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));

    // Looked up while box still owns the window; after the move below it is null. The SafePointer
    // covers a dialog that closes while focus is still being tried for.
    const juce::Component::SafePointer<juce::Component> cancel (buttonNamed (*box, "CANCEL"));
    openDialog (std::move (box), [onConfirmed = std::move (onConfirmed)] (int result, juce::AlertWindow&)
    {
        if (result == 1)
            onConfirmed();
    });
    focusOnceShown (cancel, kFocusTries);
}

// By value: the store rescans its list while saving, and the name may have come from that list.
void TopNav::save (juce::String name)
{
    // A failed save leaves the caption as it was.
    if (presets().saveUserPreset (name))
        refreshPresetName();
}

void TopNav::promptToDeletePreset()
{
    // The name is fixed when the question is asked, so the answer deletes the preset that was
    // named in it even if another one is playing by then.
    const auto name = presets().getCurrentName();
    if (name.isEmpty())
        return;

    confirm ("DELETE PRESET", "Delete \"" + name + "\"? This cannot be undone.", "DELETE",
             [bar = juce::Component::SafePointer<TopNav> (this), name]
             {
                 if (bar != nullptr)
                     bar->deleteConfirmed (name);
             });
}

void TopNav::deleteConfirmed (const juce::String& name)
{
    // If nothing was deleted, the current preset keeps playing.
    if (! presets().deleteUserPreset (name))
        return;

    // The first factory preset takes over, so the bar does not go on naming a preset that is gone.
    // This needs a bank with at least one entry.
    presets().loadFactoryPreset (0);
    refreshPresetName();
}

//==============================================================================
void TopNav::resized()
{
    // Places are fixed and do not follow the bar's size. The rightmost button ends at 1140 + 44 =
    // 1184 and the lowest edge is 7 + 44 = 51, so the bar must be at least that large to show them
    // whole.
    previousButton.setBounds (kPrevious.bounds);
    nextButton.setBounds (kNext.bounds);
    browseButton.setBounds (kBrowse.bounds);
    slotAButton.setBounds (kSlotA.bounds);
    slotBButton.setBounds (kSlotB.bounds);
    copyButton.setBounds (kCopy.bounds);
    randomizeButton.setBounds (kRandomize.bounds);
    simpleModeButton.setBounds (kSimpleMode.bounds);
    settingsButton.setBounds (kSettings.bounds);
}

void TopNav::paint (juce::Graphics& g)
{
    const auto x = (float) kBrandOrigin.x;
    const auto y = (float) kBrandOrigin.y;

    // The cache keeps the decoded image, so asking on every repaint is a lookup. Without a valid
    // image the text is drawn in the same place.
    const auto mark = ResourceCache::getInstance().getImage ("kelvane-hex-bolt.png");
    if (mark.isValid())
    {
        // drawImage uses the opacity the context currently has.
        g.setOpacity (1.0f);
        g.drawImage (mark, { x - 4.0f, y - 3.0f, 50.0f, 50.0f });
    }

    g.setColour (kBrandTitleColour);
    // The embedded Black face as it is: asked for bold as well, Linux looks for it among the
    // installed families and draws the title in a wide fallback face.
    g.setFont (fontForRole (TypeStyle::Preset).withHeight (kBrandTitleHeight));
    // The text area ends at 16 + 47 + 130 = 193, just short of the simple-mode button at 200. A
    // title that is too wide is squeezed to no less than 94 percent before it is cut off.
    g.drawFittedText ("THE CINDRAL", juce::Rectangle<float> (x + 47.0f, y, 130.0f, 25.0f).toNearestInt(),
                      juce::Justification::centredLeft, 1, kBrandTitleMinimumScale);

    g.setColour (tokens().colours.textTertiary);
    drawLabel (g, "KELVANE DEZIZUVEDIV", { x + 49.0f, y + 27.0f, 128.0f, 12.0f }, TypeStyle::Micro,
               juce::Justification::centredLeft);
}

} // namespace cindral::ui
