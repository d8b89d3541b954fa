/*
 * Turns embedded files into images, JSON, drawables and fonts and paints shadows and glows,
 * keeping all but the drawables in maps so that a repeated request is a lookup. One re-entrant
 * lock guards the maps, and methods call each other while holding it. Background decodes work
 * outside that lock, store their result under it and then wake waiters through decodeEnded, which
 * has a mutex of its own. That mutex may be held when the lock is taken, never the other way
 * round, or two threads could block each other.
 */
#include "ui/resources/ResourceCache.h"

namespace cindral::ui
{

namespace
{
    // Order is preference: resolveInstalledFamily takes the first one that is installed.
    const juce::StringArray kSansSerifFallbacks { "Roboto Condensed", "Roboto", "Inter", "SF Pro Display",
                                                  "SF Pro Text", "Helvetica Neue", "Segoe UI Variable Display",
                                                  "Segoe UI", "Ubuntu", "DejaVu Sans", "Liberation Sans" };

    const juce::StringArray kMonospacedFallbacks { "Roboto Mono", "Geist Mono", "SF Mono", "SFMono-Regular", "Menlo",
                                                   "Cascadia Mono", "Consolas", "DejaVu Sans Mono", "Liberation Mono" };

    constexpr const char* kCondensedFamily = "Roboto Condensed";
    constexpr const char* kCondensedFileFamily = "RobotoCondensed";
    constexpr const char* kMonoFamily = "Roboto Mono";
    constexpr const char* kMonoFileFamily = "RobotoMono";
    constexpr int kMonoWeight = 400;

    constexpr int kMinGlowSize = 4;
    constexpr int kMaxGlowSize = 512;

    struct ShadowRingLayer
    {
        float verticalOffset;
        float blur;
        float spread;
        float opacity;
    };

    // A negative spread pulls the rings in under the box. The first layer reaches furthest: 64 *
    // 0.5 - 20 = 12 pixels outwards plus 24 down makes 36 below the box, which kShadowMargin has
    // to cover or the shadow is clipped.
    constexpr std::array<ShadowRingLayer, 3> kShadowLayers { {
        { 24.0f, 64.0f, -20.0f, 0.55f },
        { 8.0f, 24.0f, -10.0f, 0.62f },
        { 2.0f, 4.0f, 0.0f, 0.66f },
    } };

    /** The shipped weight a requested weight falls to, by the typeface files' style names. */
    juce::String styleNameForWeight (int weight)
    {
        // Tested from the heaviest down, so 700 gives SemiBold and 300 gives Regular.
        if (weight >= 800) return "Black";
        if (weight >= 600) return "SemiBold";
        if (weight >= 500) return "Medium";
        return "Regular";
    }

    juce::Font installedFont (const juce::String& family, float size, int weight)
    {
        juce::Font font (family, size, juce::Font::plain);

        if (weight >= 500)
            font.setTypefaceStyle (styleNameForWeight (weight));

        // A family without that style falls back to some other face; the plain family is closer.
        if (const auto typeface = font.getTypefacePtr(); typeface == nullptr || typeface->getName() != family)
            return juce::Font (family, size, juce::Font::plain);

        return font;
    }

    juce::Font defaultFont (float size)
    {
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), size, juce::Font::plain);
    }

    /** Soft rings from the widest, faintest one inwards; together they fall off like a blur. */
    void paintShadowLayer (juce::Graphics& g, const ShadowRingLayer& layer, float width, float height, float cornerRadius)
    {
        const auto margin = (float) ResourceCache::kShadowMargin;
        // A blur of 64 gives 22 rings; a blur of 4 would give 1 and is raised to 3.
        const auto rings = juce::jmax (3, (int) (layer.blur * 0.35f));

        for (int n = rings; n >= 1; --n)
        {
            const auto t = (float) n / (float) rings;
            // For the 64 blur layer, t runs from 1 to 1/22, so the expansion goes from 12 down to
            // about -18.5. A box 20 wide would then have a negative ring width, and such rings are
            // skipped.
            const auto expansion = t * layer.blur * 0.5f + layer.spread;
            const auto ringWidth = width + 2.0f * expansion;
            const auto ringHeight = height + 2.0f * expansion;

            if (ringWidth <= 0.0f || ringHeight <= 0.0f)
                continue;

            // The outermost ring has opacity 0 and the innermost of 22 about 0.057. The rings
            // overlap, so the shade builds up towards the middle; dividing by the ring count keeps
            // the sum much the same for any blur.
            const auto opacity = juce::jlimit (0.0f, 1.0f, (1.0f - t) * layer.opacity / (float) rings * 2.4f);
            g.setColour (juce::Colours::black.withAlpha (opacity));
            g.fillRoundedRectangle (margin - expansion, margin - expansion + layer.verticalOffset, ringWidth, ringHeight,
                                    juce::jmax (cornerRadius + expansion, 0.0f));
        }
    }

    juce::Image decodeImage (const EmbeddedFile& file)
    {
        // A missing file and bytes that cannot be decoded both give an invalid image.
        return file.exists() ? juce::ImageFileFormat::loadFrom (file.data, (size_t) file.size) : juce::Image();
    }

    template <typename Map, typename Make>
    auto findOrMake (Map& map, const juce::String& key, Make&& make)
    {
        // Callers hold the lock. A failed result is stored too, so a missing file is not looked
        // for again on each request. What is returned is a copy of a handle for images, which
        // shares its pixels with the cached one, so callers must not draw into it.
        auto [entry, inserted] = map.try_emplace (key.toStdString());
        if (inserted)
            entry->second = make();
        return entry->second;
    }
}

ResourceCache& ResourceCache::getInstance()
{
    static ResourceCache cache { findEmbeddedFile };
    return cache;
}

ResourceCache::ResourceCache (FileSource fileSource) : source (std::move (fileSource)) {}

juce::Image ResourceCache::getImage (const juce::String& fileName)
{
    {
        // Waits for a background decode of the same file instead of decoding it a second time. The
        // block ends before the lock is taken, which keeps the wait itself outside it.
        const auto key = fileName.toStdString();
        std::unique_lock<std::mutex> waiting (decodeEndedMutex);
        decodeEnded.wait (waiting, [&] { return ! isDecodingInBackground (key); });
    }

    const juce::ScopedLock scope (lock);
    return findOrDecodeImage (fileName);
}

juce::Image ResourceCache::findOrDecodeImage (const juce::String& fileName)
{
    return findOrMake (images, fileName, [&] { return decodeImage (source (fileName)); });
}

bool ResourceCache::isDecodingInBackground (const std::string& key)
{
    // Also called with the lock already held, which works because it is re-entrant.
    const juce::ScopedLock scope (lock);
    return decoding.count (key) != 0;
}

void ResourceCache::decodeImageInBackground (const juce::String& fileName, std::function<void()> onReady)
{
    const auto key = fileName.toStdString();
    {
        const juce::ScopedLock scope (lock);
        // onReady is not called for an image that is already cached; it reports only the end of a
        // decode.
        if (images.count (key) != 0)
            return;

        // An entry in decoding marks a job under way. The first request creates it and goes on to
        // start the job; later ones add their callback and leave.
        auto [waiting, firstRequest] = decoding.try_emplace (key);
        waiting->second.push_back (std::move (onReady));
        if (! firstRequest)
            return;
    }

    decoder.addJob ([this, fileName, key]
    {
        // Decoded outside the lock, so the message thread's lookups never wait for it.
        auto image = decodeImage (source (fileName));

        std::vector<std::function<void()>> callbacks;
        {
            const juce::ScopedLock scope (lock);
            // try_emplace keeps an image that was stored in the meantime. Storing it and removing
            // the decoding entry happen under one lock, so no one finds the file neither decoding
            // nor cached.
            images.try_emplace (key, std::move (image));
            callbacks = std::move (decoding[key]);
            decoding.erase (key);
        }

        // Taken before telling, so that a waiter between its look and its wait does not miss it.
        {
            const std::lock_guard<std::mutex> ended (decodeEndedMutex);
        }
        decodeEnded.notify_all();

        // Callbacks are sent to the message thread, not run on the decoder's, and an empty one is
        // allowed.
        for (auto& callback : callbacks)
            if (callback != nullptr)
                juce::MessageManager::callAsync (std::move (callback));
    });
}

juce::Image ResourceCache::getImageUnlessDecoding (const juce::String& fileName)
{
    // Decided and done under the lock, so no background decode of the file can start in between;
    // getImage's wait is not taken here, since it must never be taken under the lock.
    const juce::ScopedLock scope (lock);
    // The null image means "not yet" here, but a file that failed to decode gives one as well.
    if (isDecodingInBackground (fileName.toStdString()))
        return {};

    return findOrDecodeImage (fileName);
}

bool ResourceCache::waitForBackgroundDecodes (int timeoutMilliseconds)
{
    // A negative timeout counts as zero and checks just once. The result is false when time ran
    // out; when it is true, callbacks may still be queued.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMilliseconds));
    std::unique_lock<std::mutex> waiting (decodeEndedMutex);
    return decodeEnded.wait_until (waiting, deadline, [this]
    {
        const juce::ScopedLock scope (lock);
        return decoding.empty();
    });
}

juce::var ResourceCache::getJson (const juce::String& fileName)
{
    const juce::ScopedLock scope (lock);
    return findOrMake (documents, fileName, [&]
    {
        const auto file = source (fileName);
        // A missing file and malformed JSON both end up as a void var.
        return file.exists() ? juce::JSON::parse (juce::String::fromUTF8 (file.data, file.size)) : juce::var();
    });
}

std::unique_ptr<juce::Drawable> ResourceCache::getDrawable (const juce::String& fileName)
{
    // Parsed anew for each call, so every caller owns a drawable it may change.
    const juce::ScopedLock scope (lock);
    const auto file = source (fileName);
    if (! file.exists())
        return {};

    const auto svg = juce::XmlDocument::parse (juce::String::fromUTF8 (file.data, file.size));
    return svg != nullptr ? juce::Drawable::createFromSVG (*svg) : nullptr;
}

juce::Font ResourceCache::getFont (const juce::String& familyName, float size, int weight, const juce::String& resourceFamily)
{
    const juce::ScopedLock scope (lock);

    // An embedded file for familyName comes first, then an installed family, then an embedded file
    // for resourceFamily, and last the default sans serif. The typeface already carries its
    // weight, so only the height is set.
    if (const auto typeface = findTypeface (familyName, weight))
        return juce::Font (typeface).withHeight (size);

    if (const auto installed = resolveInstalledFamily (familyName); installed.isNotEmpty())
        return installedFont (installed, size, weight);

    if (resourceFamily.isNotEmpty())
        if (const auto typeface = findTypeface (resourceFamily, weight))
            return juce::Font (typeface).withHeight (size);

    return defaultFont (size);
}

ShadowImage ResourceCache::getShadowImage (int width, int height, float cornerRadius)
{
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);

    const juce::ScopedLock scope (lock);
    // The radius counts to one decimal: 8.01 and 8.04 both give "200x100r8.0" and share the shadow
    // made first.
    const auto key = juce::String (width) + "x" + juce::String (height) + "r" + juce::String (cornerRadius, 1);

    auto image = findOrMake (shadows, key, [&]
    {
        juce::Image shadow (juce::Image::ARGB, width + 2 * kShadowMargin, height + 2 * kShadowMargin, true);
        juce::Graphics g (shadow);

        for (const auto& layer : kShadowLayers)
            paintShadowLayer (g, layer, (float) width, (float) height, cornerRadius);

        return shadow;
    });

    return { image, kShadowMargin };
}

juce::Image ResourceCache::getGlowImage (int size, juce::Colour colour)
{
    // Clamped before the key is made, so 600 and 512 share one image.
    size = juce::jlimit (kMinGlowSize, kMaxGlowSize, size);

    const juce::ScopedLock scope (lock);
    const auto key = juce::String (size) + "_" + colour.toString();

    return findOrMake (glows, key, [&]
    {
        const auto radius = (float) size * 0.5f;
        // Radial from the centre to the right edge: at size 100 it runs from (50, 50) to (100,
        // 50), and the 0.45 stop lies 22.5 pixels out. Alpha reaches zero at the rim, so the
        // ellipse shows no edge.
        juce::ColourGradient gradient (colour, radius, radius, colour.withAlpha (0.0f), (float) size, radius, true);
        gradient.addColour (0.45, colour.withMultipliedAlpha (0.42f));
        gradient.addColour (0.75, colour.withMultipliedAlpha (0.12f));

        juce::Image glow (juce::Image::ARGB, size, size, true);
        juce::Graphics g (glow);
        g.setGradientFill (gradient);
        g.fillEllipse (0.0f, 0.0f, (float) size, (float) size);
        return glow;
    });
}

void ResourceCache::clearImagesAndDocuments()
{
    const juce::ScopedLock scope (lock);
    // Typefaces and resolved families stay. Images that callers still hold live on, since they are
    // reference counted.
    images.clear();
    documents.clear();
    shadows.clear();
    glows.clear();
}

juce::Typeface::Ptr ResourceCache::findTypeface (const juce::String& familyName, int weight)
{
    return findOrMake (typefaces, familyName + "/" + juce::String (weight),
                       [&] { return loadEmbeddedTypeface (familyName, weight); });
}

juce::Typeface::Ptr ResourceCache::loadEmbeddedTypeface (const juce::String& familyName, int weight) const
{
    // "Roboto Condensed" at 700 becomes "RobotoCondensed-SemiBold", tried as .ttf and then as
    // .otf.
    const auto baseName = familyName.removeCharacters (" ") + "-" + styleNameForWeight (weight);

    for (const auto* extension : { ".ttf", ".otf" })
        if (const auto file = source (baseName + extension); file.exists())
            return juce::Typeface::createSystemTypefaceFor (file.data, (size_t) file.size);

    return {};
}

juce::String ResourceCache::resolveInstalledFamily (const juce::String& familyName)
{
    return findOrMake (resolvedFamilies, familyName, [&]
    {
        // The requested name only chooses the list; the answer may be another family. An empty
        // answer is kept as well, so the slow scan of installed fonts is not repeated for that
        // name.
        const auto& candidates = familyName.contains ("Mono") ? kMonospacedFallbacks : kSansSerifFallbacks;
        const auto installed = juce::Font::findAllTypefaceNames();

        for (const auto& candidate : candidates)
            if (installed.contains (candidate))
                return candidate;

        return juce::String();
    });
}

juce::Font fontForTextStyle (const TextStyle& style)
{
    // The monospaced face ignores the style's weight and uses the fixed one.
    if (style.mono)
        return ResourceCache::getInstance().getFont (kMonoFamily, style.size, kMonoWeight, kMonoFileFamily);

    return ResourceCache::getInstance().getFont (kCondensedFamily, style.size, style.weight, kCondensedFileFamily);
}

juce::Font fontForRole (TypeStyle role)
{
    return fontForTextStyle (tokens().style (role));
}

} // namespace cindral::ui
