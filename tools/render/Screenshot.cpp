#include "Screenshot.h"

#include "HostedSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Included last: Xlib's macros (Bool, None) would clash with JUCE's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

    juce::Image captureScreen (juce::Rectangle<int> area)
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            throw juce::String ("no X display to take the screenshot from");

        auto* pixels = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                  (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
        if (pixels == nullptr)
        {
            XCloseDisplay (display);
            throw juce::String ("the X server gave no image of the editor");
        }

        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData target (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                target.setPixelColour (x, y, juce::Colour ((juce::uint32) (0xff000000u | (XGetPixel (pixels, x, y) & 0xffffffu))));

        XDestroyImage (pixels);
        XCloseDisplay (display);
        return image;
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
    const auto image = captureScreen (editor->getScreenBounds());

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
