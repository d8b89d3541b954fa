#pragma once

#include "ui/design/DesignTokens.h"
#include "ui/resources/EmbeddedFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace cindral::ui
{

/** Above this many device pixels per image pixel an image's "@2x" file is drawn in its place. */
inline constexpr float kDoubleResolutionAbove = 1.25f;

/** A soft drop shadow for a rectangle, drawn with its top-left corner `margin` pixels left of
    and above the shadowed rectangle. */
struct ShadowImage
{
    juce::Image image;
    int margin = 0;
};

/** Turns the embedded files into typefaces, images, drawables and parsed JSON on first use and
    keeps them for every editor in the process. A failed lookup is remembered like a successful
    one, so each key is attempted once. Every operation holds the one lock from lookup to
    insertion, so it is safe from any thread. */
class ResourceCache
{
public:
    using FileSource = std::function<EmbeddedFile (const juce::String& fileName)>;

    static constexpr int kShadowMargin = 72;

    /** The shared cache over the plug-in's embedded files. */
    static ResourceCache& getInstance();

    explicit ResourceCache (FileSource source);

    /** While a background decode of the file is under way, waits for it rather than decoding
        the file a second time. */
    juce::Image getImage (const juce::String& fileName);

    /** Decodes the image on the cache's own thread, unless it is cached already; `onReady` is
        then called on the message thread (not at all when the image was cached). A large sheet
        takes long enough to decode that doing it while the editor opens would hold the window
        up. The image goes into this cache, which outlives every caller; callers that may be
        gone by then capture a safe pointer. */
    void decodeImageInBackground (const juce::String& fileName, std::function<void()> onReady);

    /** As getImage, except that while a background decode of the file is under way it returns
        an invalid image at once instead of waiting for it. */
    juce::Image getImageUnlessDecoding (const juce::String& fileName);

    /** Whether every background decode finished within the time. */
    bool waitForBackgroundDecodes (int timeoutMilliseconds);
    juce::var getJson (const juce::String& fileName);

    /** A new drawable on every call (the caller usually recolours it); null when the file is
        missing or not SVG. */
    std::unique_ptr<juce::Drawable> getDrawable (const juce::String& fileName);

    /** The embedded typeface of `familyName` at the nearest shipped weight, else an installed
        family from the fallback list, else the embedded files of `resourceFamily`, else the
        default sans-serif font. */
    juce::Font getFont (const juce::String& familyName, float size, int weight, const juce::String& resourceFamily);

    ShadowImage getShadowImage (int width, int height, float cornerRadius);

    /** A radial glow spot of size x size, size clamped to 4..512. */
    juce::Image getGlowImage (int size, juce::Colour colour);

    /** Drops images, documents, shadows and glows; typefaces and resolved families stay so a
        new instance reuses them. */
    void clearImagesAndDocuments();

private:
    juce::Typeface::Ptr findTypeface (const juce::String& familyName, int weight);
    juce::Typeface::Ptr loadEmbeddedTypeface (const juce::String& familyName, int weight) const;
    juce::String resolveInstalledFamily (const juce::String& familyName);
    bool isDecodingInBackground (const std::string& key);
    /** The cached image, or the file decoded now; the caller holds the lock. */
    juce::Image findOrDecodeImage (const juce::String& fileName);

    template <typename Value>
    using Map = std::unordered_map<std::string, Value>;

    FileSource source;
    juce::CriticalSection lock;
    Map<juce::Image> images;
    Map<juce::var> documents;
    Map<juce::Typeface::Ptr> typefaces;
    Map<juce::String> resolvedFamilies;
    Map<juce::Image> shadows;
    Map<juce::Image> glows;
    // The callers waiting for each image being decoded in the background.
    Map<std::vector<std::function<void()>>> decoding;
    // Told each time a background decode ends. Taken before the lock, never while holding it.
    std::mutex decodeEndedMutex;
    std::condition_variable decodeEnded;

    // Declared last, so it is destroyed first: its destructor waits for a running decode,
    // which writes into the maps above.
    juce::ThreadPool decoder { 1 };
};

/** The concrete font of a design-token style: monospaced styles in Roboto Mono at weight 400,
    the others in Roboto Condensed at the style's weight. */
juce::Font fontForTextStyle (const TextStyle& style);

/** `fontForTextStyle` of the shared tokens' style for `role`. */
juce::Font fontForRole (TypeStyle role);

} // namespace cindral::ui
