/*
 * Copies a rectangle of the screen into an opaque RGB image, through GDI on Windows and Xlib
 * elsewhere. Both versions take native pixels, convert them one by one and throw a juce::String
 * when the system gives no image. On X11, tolerateHarmlessXErrors has to be called beforehand if a
 * failed request should not end the process.
 */
#include "ScreenCapture.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 // Included last: Xlib's macros (Bool, None) would clash with JUCE's names.
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
#endif

namespace cindral::tools
{

#if JUCE_WINDOWS

juce::Image captureScreenArea (juce::Rectangle<int> area)
{
    auto* screen = GetDC (nullptr);
    auto* memory = CreateCompatibleDC (screen);
    auto* bitmap = CreateCompatibleBitmap (screen, area.getWidth(), area.getHeight());
    auto* previous = SelectObject (memory, bitmap);
    const auto copied = BitBlt (memory, 0, 0, area.getWidth(), area.getHeight(), screen, area.getX(), area.getY(), SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject (memory, previous);

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    BITMAPINFO format {};
    format.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    format.bmiHeader.biWidth = area.getWidth();
    format.bmiHeader.biHeight = -area.getHeight(); // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel, rows need no padding, so y * width + x finds a pixel.
    std::vector<juce::uint32> rows ((size_t) (area.getWidth() * area.getHeight()));
    const auto lines = copied ? GetDIBits (memory, bitmap, 0, (UINT) area.getHeight(), rows.data(), &format, DIB_RGB_COLORS) : 0;

    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    // Checked only after the handles are released, so throwing leaks none. A failed copy counts as
    // zero lines.
    if (lines != area.getHeight())
        throw juce::String ("the desktop gave no image of the editor");

    const juce::Image::BitmapData target (image, juce::Image::BitmapData::writeOnly);
    // The top byte carries no dependable alpha, so it is masked off and replaced by 0xff.
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            target.setPixelColour (x, y, juce::Colour (0xff000000u | (rows[(size_t) (y * area.getWidth() + x)] & 0xffffffu)));
    return image;
}

// GDI reports failure through return values, so there is no handler to install.
void tolerateHarmlessXErrors() {}

#else

juce::Image captureScreenArea (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        throw juce::String ("no X display to take the screenshot from");

    auto* pixels = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                              (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    // An area reaching off the screen raises an X error, and null comes back only if the error
    // handler returns.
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

namespace
{
    int ignoreXError (Display*, XErrorEvent*) { return 0; }
}

void tolerateHarmlessXErrors()
{
    // Replaces Xlib's default handler, which exits the process. The setting applies to every
    // display connection in it.
    XSetErrorHandler (ignoreXError);
}

#endif

} // namespace cindral::tools
