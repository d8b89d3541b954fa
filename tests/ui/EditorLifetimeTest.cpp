#include "support/ProcessorHarness.h"
#include "ui/editor/CindralEditor.h"
#include "ui/editor/EditorEnvironment.h"
#include "ui/editor/InterfaceSettings.h"
#include "ui/resources/ResourceCache.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace cindral
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kOpenings = 100;

/** What the user has open in the top bar when the host closes the window. */
enum class LeftOpen { nothing, presetMenu, saveDialog, deleteBox };

LeftOpen leftOpenAt (int opening)
{
    switch (opening % 8)
    {
        case 2:  return LeftOpen::presetMenu;
        case 5:  return LeftOpen::saveDialog;
        case 7:  return LeftOpen::deleteBox;
        default: return LeftOpen::nothing;
    }
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

int numOpenAlerts()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    int alerts = 0;
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        alerts += dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)) != nullptr ? 1 : 0;
    return alerts;
}

/** Answers every box still open, as the user would click its first button. */
void answerEveryAlert()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = modal.getNumModalComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
            alert->exitModalState (1);
    pumpMessages (20);
}

/** The editor as a host shows it: created through the processor, in a window of its own on
    the desktop, painted and ticking until the host deletes it, telling the processor first as
    the plug-in wrappers do. */
std::unique_ptr<juce::AudioProcessorEditor> openInAWindow (CindralProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor != nullptr)
    {
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }
    return editor;
}

class EditorLifetime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PresetManager::getPresetsFolder().deleteRecursively();
        ui::interfaceSettingsFile().deleteFile();
        ui::EditorEnvironment::current().mainDisplayArea = [] { return juce::Rectangle<int> (0, 0, 1920, 1040); };
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        answerEveryAlert();
        ui::EditorEnvironment::current() = ui::EditorEnvironment::desktop();
        PresetManager::getPresetsFolder().deleteRecursively();
        ui::interfaceSettingsFile().deleteFile();
    }
};

// A host opens and closes the window while the transport runs, and now and then the user still
// has the preset menu or one of the preset boxes open at that moment. The box goes with its
// editor, unanswered, and nothing may be left behind; the sanitizer builds watch for leaks, use
// after free and races on the way.
TEST_F (EditorLifetime, OpensAndClosesAHundredTimesWhileTheAudioThreadPlays)
{
    CindralProcessor processor;
    processor.prepareToPlay (kRate, kBlock);
    auto& presets = processor.getPresetManager();
    ASSERT_TRUE (presets.saveUserPreset ("Survivor"));
    ASSERT_TRUE (presets.loadUserPreset ("Survivor"));

    const auto desktopWindows = juce::Desktop::getInstance().getNumComponents();
    long long blocks = 0, badSamples = 0;
    {
        test::AudioThread audio (processor, kRate, kBlock);

        for (int opening = 0; opening < kOpenings; ++opening)
        {
            auto editor = openInAWindow (processor);
            ASSERT_NE (editor, nullptr) << "opening " << opening;
            auto& cindralEditor = dynamic_cast<CindralEditor&> (*editor);
            pumpMessages (30);

            auto& bar = cindralEditor.getTopNav();
            switch (leftOpenAt (opening))
            {
                case LeftOpen::presetMenu: bar.showPresetMenu(); break;
                case LeftOpen::saveDialog: bar.promptToSavePreset(); break;
                case LeftOpen::deleteBox:  bar.promptToDeletePreset(); break;
                case LeftOpen::nothing:    break;
            }

            // The editor's window, and the menu's or the box's beside it. Closed at once: left
            // to itself, a menu whose process has no focused window closes on its own.
            const auto opened = leftOpenAt (opening) == LeftOpen::nothing ? 1 : 2;
            EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows + opened) << "opening " << opening;

            processor.editorBeingDeleted (editor.get());
            editor.reset();
            EXPECT_EQ (processor.getActiveEditor(), nullptr) << "opening " << opening;
            EXPECT_EQ (numOpenAlerts(), 0) << "opening " << opening;
            pumpMessages (10);
        }

        audio.finish();
        blocks = audio.blocks();
        badSamples = audio.badSamples();
    }

    std::cout << "[ lifetime ] " << kOpenings << " editors opened and closed over " << blocks << " audio blocks"
              << std::endl;
    EXPECT_GT (blocks, kOpenings);
    EXPECT_EQ (badSamples, 0);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows);

    // The boxes closed with their editors acted on nothing.
    EXPECT_TRUE (PresetManager::getPresetsFolder().getChildFile ("Survivor.cindral").existsAsFile());
    EXPECT_EQ (presets.getUserPresetNames().size(), 1);
    processor.releaseResources();
}

// A host that unloads the plug-in closes its window first and then deletes the processor, in
// the same turn of its message loop, with the save dialog still open in front. Nothing of the
// plug-in may stay on the screen or in memory, and the dialog's answer, due later, must not run.
TEST_F (EditorLifetime, UnloadedWithTheSaveDialogOpenLeavesNothingBehind)
{
    const auto desktopWindows = juce::Desktop::getInstance().getNumComponents();
    {
        CindralProcessor processor;
        processor.prepareToPlay (kRate, kBlock);
        auto editor = openInAWindow (processor);
        ASSERT_NE (editor, nullptr);
        pumpMessages (30);
        dynamic_cast<CindralEditor&> (*editor).getTopNav().promptToSavePreset();
        ASSERT_EQ (numOpenAlerts(), 1);

        processor.editorBeingDeleted (editor.get());
        editor.reset();
        processor.releaseResources();
    }

    EXPECT_EQ (numOpenAlerts(), 0);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows);
    pumpMessages (50);
    EXPECT_EQ (PresetManager::getPresetsFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
}

// At a large scale the window's first paint starts decoding the sharp mascot artwork in the
// background; a host that closes the window at once leaves that decode running. It must finish
// into the shared cache and its word that the artwork is in must not reach the closed editor.
TEST_F (EditorLifetime, ClosedAtOnceWhileItsArtworkIsDecodingNothingReachesTheClosedEditor)
{
    ui::EditorEnvironment::current().mainDisplayArea = [] { return juce::Rectangle<int> (0, 0, 3840, 2100); };
    ui::ResourceCache::getInstance().clearImagesAndDocuments();
    {
        CindralProcessor processor;
        processor.editorScale = 2.0f;
        auto editor = openInAWindow (processor);
        ASSERT_NE (editor, nullptr);
        ASSERT_NE (editor->getPeer(), nullptr);
        editor->getPeer()->performAnyPendingRepaintsNow();
        ASSERT_FALSE (ui::ResourceCache::getInstance().getImageUnlessDecoding ("rooster_zovaz_24@2x.png").isValid())
            << "the first paint did not start decoding the sharp artwork";
        processor.editorBeingDeleted (editor.get());
    }

    ASSERT_TRUE (ui::ResourceCache::getInstance().waitForBackgroundDecodes (10000));
    pumpMessages (50);
    EXPECT_TRUE (ui::ResourceCache::getInstance().getImageUnlessDecoding ("rooster_zovaz_24@2x.png").isValid());
}

} // namespace
} // namespace cindral
