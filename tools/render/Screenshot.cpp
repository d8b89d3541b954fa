#include "Screenshot.h"

#include "HostWindowClosing.h"
#include "HostedSession.h"
#include "ScreenCapture.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace cindral::tools
{

namespace
{
    constexpr int kSettleMilliseconds = 800;

    /** Puts the editor settings into the session, as a restored project would carry them. */
    void applyEditorSettings (juce::AudioPluginInstance& plugin, const ScreenshotOptions& options)
    {
        const auto edited = editHostedSession (plugin, [&options] (juce::XmlElement& session)
        {
            if (options.scale.has_value())
                session.setAttribute ("editorScale", (double) *options.scale);
            session.setAttribute ("simpleMode", options.simpleMode ? 1 : 0);
        });

        if (! edited)
            throw juce::String ("the plug-in's state is not the session this tool knows");
    }
}

void writeEditorScreenshot (juce::AudioPluginInstance& plugin, const ScreenshotOptions& options)
{
    applyEditorSettings (plugin, options);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        throw juce::String ("the plug-in opened no editor");

    juce::Component window;
    window.setOpaque (true);
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    window.setTopLeftPosition (0, 0);
    window.addToDesktop (0);
    window.setVisible (true);

    // The hosted view settles its size once it is on screen.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (kSettleMilliseconds);
    window.setSize (editor->getWidth(), editor->getHeight());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (kSettleMilliseconds);
    const auto image = captureScreenArea (editor->getScreenBounds());

    letPendingMessagesRunBeforeClosing (window);
    window.removeFromDesktop();
    window.removeChildComponent (editor.get());
    editor.reset();

    options.output.getParentDirectory().createDirectory();
    options.output.deleteFile();
    juce::FileOutputStream stream (options.output);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        throw juce::String ("cannot write '" + options.output.getFullPathName() + "'");
}

} // namespace cindral::tools
