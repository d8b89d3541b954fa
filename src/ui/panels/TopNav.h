#pragma once

#include "plugin/CindralProcessor.h"
#include "ui/controls/GlassButton.h"
#include "ui/core/AnimatedComponent.h"
#include "ui/core/UIContext.h"
#include "ui/design/CindralLookAndFeel.h"

#include <functional>

namespace cindral::ui
{

/** The bar across the top of the editor: brand mark, simple-mode switch, preset browser,
    compare slots A and B with COPY, RANDOMIZE and settings. It drives the processor's preset
    store and slots and owns the preset menu and the save and delete dialogs. A dialog still
    open when the editor closes goes with it, unanswered, so nothing of the plug-in is left on
    the screen of a host that unloads it next. */
class TopNav : public AnimatedComponent
{
public:
    TopNav (UIContext& context, CindralProcessor& processor);
    ~TopNav() override;

    std::function<void()> onSettingsClicked;
    std::function<void (bool)> onSimpleModeChanged;

    void refreshPresetName();
    void refreshSlotButtons();

    void showPresetMenu();
    void promptToSavePreset();
    void promptToDeletePreset();

    /** The menu `showPresetMenu` opens. */
    juce::PopupMenu buildPresetMenu() const;

    /** What a menu answer does; `numFactoryPresets` is the bank size when the menu was built.
        Does nothing once the bar is gone. */
    static void handlePresetMenuResult (juce::Component::SafePointer<TopNav> bar, int result, int numFactoryPresets);

    /** The save dialog's answer: `typedName` as typed, `result` 1 for SAVE. */
    static void handleSaveDialogResult (juce::Component::SafePointer<TopNav> bar, int result, const juce::String& typedName);

    GlassButton& getSimpleModeButton() noexcept { return simpleModeButton; }

    /** Nothing of the bar's own moves (its buttons animate themselves); it follows the active
        slot, which a host restoring its session may switch while the editor is open. */
    bool animate (double) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Put before a user preset's name in the bar, which a factory preset's may equal. */
    static constexpr const char* kUserPresetMark = "YOURS \xc2\xb7 ";

    static constexpr int kSaveAsItemId = 10001;
    static constexpr int kDeleteItemId = 10002;

private:
    PresetManager& presets() const noexcept { return processor.getPresetManager(); }
    void configureButtons();
    void connectHandlers();
    std::unique_ptr<juce::AlertWindow> makeDialog (const juce::String& title, const juce::String& message);
    void openDialog (std::unique_ptr<juce::AlertWindow> box, std::function<void (int, juce::AlertWindow&)> onAnswer);
    void showRefusedNameWarning();
    void saveAsked (const juce::String& name);
    void save (juce::String name);
    void confirm (const juce::String& title, const juce::String& message, const juce::String& action,
                  std::function<void()> onConfirmed);
    void deleteConfirmed (const juce::String& name);

    UIContext& context;
    CindralProcessor& processor;

    GlassButton previousButton, nextButton, browseButton;
    GlassButton slotAButton, slotBButton, copyButton;
    GlassButton randomizeButton, simpleModeButton, settingsButton;
    bool presetMenuOpen = false;

    // Declared before the dialog, which draws with it until the end.
    CindralLookAndFeel lookAndFeel;
    std::unique_ptr<juce::AlertWindow> dialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopNav)
};

} // namespace cindral::ui
