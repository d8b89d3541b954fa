#pragma once

#include "HostWindowClosing.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace cindral::tools
{

/** A host's plug-in window: the hosted plug-in's editor embedded in a top-level window at the
    screen's top left, closed in the order JUCE 7.0.5's X11 embedding needs. Message thread. */
class EditorWindow
{
public:
    /** Throws a juce::String if the plug-in opens no editor. */
    explicit EditorWindow (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            throw juce::String ("the plug-in opened no editor");

        window.setOpaque (true);
        fitToEditor();
        window.addAndMakeVisible (*editor);
        window.setTopLeftPosition (0, 0);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~EditorWindow()
    {
        letPendingMessagesRunBeforeClosing (window);
        window.removeFromDesktop();
        window.removeChildComponent (editor.get());
    }

    /** The hosted view settles its size once it is on screen; the window follows it. */
    void fitToEditor() { window.setSize (editor->getWidth(), editor->getHeight()); }

    juce::AudioProcessorEditor& getEditor() const noexcept { return *editor; }

private:
    juce::Component window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

} // namespace cindral::tools
