/*
 * Writes the editor settings into the plug-in's session, shows the editor in a window, captures
 * that part of the screen and saves it as a PNG.
 */
#include "Screenshot.h"

#include "EditorWindow.h"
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
            // Always written, whereas an unset scale leaves the session's own value alone.
            session.setAttribute ("simpleMode", options.simpleMode ? 1 : 0);
        });

        if (! edited)
            throw juce::String ("the plug-in's state is not the session this tool knows");
    }
}

void writeEditorScreenshot (juce::AudioPluginInstance& plugin, const ScreenshotOptions& options)
{
    applyEditorSettings (plugin, options);

    juce::Image image;
    {
        EditorWindow window (plugin);
        // Messages must run before the fit, and again after it so that the resized editor is drawn
        // before the capture.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (kSettleMilliseconds);
        window.fitToEditor();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (kSettleMilliseconds);
        image = captureScreenArea (window.getEditor().getScreenBounds());
    }

    options.output.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an old picture has to go first.
    options.output.deleteFile();
    juce::FileOutputStream stream (options.output);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        throw juce::String ("cannot write '" + options.output.getFullPathName() + "'");
}

} // namespace cindral::tools
