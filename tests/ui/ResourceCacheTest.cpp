#include "plugin/CindralProcessor.h"
#include "ui/resources/ResourceCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>

namespace cindral::ui
{
namespace
{

/** A cache over the embedded files that counts how often each name is searched for. */
struct CountingCache
{
    // Declared before the cache, so it exists before the finder can run and is destroyed after it.
    // The map has no lock, so this type suits tests that look up from one thread.
    std::map<juce::String, int> lookups;
    // The finder holds this object's address: a copy would go on counting into the original's map.
    ResourceCache cache { [this] (const juce::String& name)
    {
        ++lookups[name];
        return findEmbeddedFile (name);
    } };
};

/** A cache whose file reads wait until the test lets them go, so a decode can be caught midway. */
struct HeldCache
{
    // Manual reset: once signalled the event stays signalled, so later reads pass straight
    // through. It is declared ahead of the cache and so outlives it.
    juce::WaitableEvent released { true };
    // Atomic because reads happen on a decoding thread while the test reads the count on its own.
    std::atomic<int> reads { 0 };
    ResourceCache cache { [this] (const juce::String& name)
    {
        ++reads;
        // The ten-second limit lets a read finish if a test stops before it signals.
        released.wait (10000);
        return findEmbeddedFile (name);
    } };
};

TEST (ResourceCache, ABackgroundDecodeNeverHoldsUpALookupAndEveryCallerHearsOnceWhenItArrives)
{
    const juce::String sheet = "rooster_zovaz_24.png";
    HeldCache held;
    // A plain int is enough: the callbacks run on the message thread, which is this one, inside
    // runDispatchLoopUntil.
    int heard = 0;
    held.cache.decodeImageInBackground (sheet, [&heard] { ++heard; });
    held.cache.decodeImageInBackground (sheet, [&heard] { ++heard; });
    // The read is still held, so this must come back at once with an invalid image. The short wait
    // that follows then gives up after 20 ms, which shows that the decode really is pending.
    EXPECT_FALSE (held.cache.getImageUnlessDecoding (sheet).isValid());
    EXPECT_FALSE (held.cache.waitForBackgroundDecodes (20));

    held.released.signal();
    ASSERT_TRUE (held.cache.waitForBackgroundDecodes (10000));
    // Six columns of 256-pixel frames make 1536. The image is ready here although no callback has
    // run yet, because the message loop has not turned since the decode finished.
    EXPECT_EQ (held.cache.getImageUnlessDecoding (sheet).getWidth(), 1536);
    EXPECT_EQ (heard, 0) << "heard off the message thread";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // Two requests for the same sheet give two calls, one for each caller.
    EXPECT_EQ (heard, 2);

    // Already in: nothing to decode and nothing to hear.
    held.cache.decodeImageInBackground (sheet, [&heard] { ++heard; });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (heard, 2);
}

TEST (ResourceCache, ALookupDuringABackgroundDecodeWaitsForItInsteadOfDecodingTheFileAgain)
{
    const juce::String sheet = "rooster_zovaz_24.png";
    HeldCache held;
    held.cache.decodeImageInBackground (sheet, {});
    // The async policy forces a real thread; a deferred call would report "deferred" from wait_for
    // instead of a timeout.
    auto lookup = std::async (std::launch::async, [&] { return held.cache.getImage (sheet); });
    EXPECT_EQ (lookup.wait_for (std::chrono::milliseconds (50)), std::future_status::timeout);

    held.released.signal();
    EXPECT_EQ (lookup.get().getWidth(), 1536);
    // One read for two requests: the lookup took the image that the background decode produced.
    EXPECT_EQ (held.reads.load(), 1);
}

TEST (ResourceCache, UnknownNameFailsOnceAndIsNotSearchedAgain)
{
    CountingCache counting;

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_FALSE (counting.cache.getImage ("missing.png").isValid());
        EXPECT_TRUE (counting.cache.getJson ("missing.json").isVoid());
        EXPECT_EQ (counting.cache.getDrawable ("missing.svg"), nullptr);
    }

    // Two rounds, but images and JSON remember the failure, so the second round never reaches the
    // finder. Drawables do not remember it, hence the count of 2.
    EXPECT_EQ (counting.lookups["missing.png"], 1);
    EXPECT_EQ (counting.lookups["missing.json"], 1);
    EXPECT_EQ (counting.lookups["missing.svg"], 2);
}

TEST (ResourceCache, FileOfTheWrongKindGivesTheEmptyResult)
{
    // Content that cannot be decoded gives the same results as a missing name: an invalid image, a
    // void value or a null drawable.
    CountingCache counting;
    EXPECT_FALSE (counting.cache.getImage ("tokens.json").isValid());
    EXPECT_TRUE (counting.cache.getJson ("OFL.txt").isVoid());
    EXPECT_EQ (counting.cache.getDrawable ("RobotoMono-Regular.ttf"), nullptr);
}

TEST (ResourceCache, WeightsSelectTheEmbeddedCondensedTypefaces)
{
    struct Case
    {
        int weight;
        const char* style;
        const char* file;
    };

    // Weights between the embedded ones go to a neighbour: 450 stays with Regular, 650 goes to
    // SemiBold, and 700 shares SemiBold as well.
    const Case cases[] = {
        { 400, "Regular", "RobotoCondensed-Regular.ttf" },
        { 450, "Regular", "RobotoCondensed-Regular.ttf" },
        { 500, "Medium", "RobotoCondensed-Medium.ttf" },
        { 650, "SemiBold", "RobotoCondensed-SemiBold.ttf" },
        { 700, "SemiBold", "RobotoCondensed-SemiBold.ttf" },
        { 900, "Black", "RobotoCondensed-Black.ttf" },
    };

    // Holds whether or not a Roboto family is installed: the embedded files come first.
    for (const auto& c : cases)
    {
        // A new cache for each row, since typefaces are kept and a second row using the same file
        // would otherwise count no lookup.
        CountingCache counting;
        const auto font = counting.cache.getFont ("Roboto Condensed", 14.0f, c.weight, "RobotoCondensed");

        EXPECT_EQ (counting.lookups[c.file], 1) << c.weight;
        EXPECT_EQ (font.getTypefacePtr()->getName(), "Roboto Condensed") << c.weight;
        EXPECT_EQ (font.getTypefacePtr()->getStyle(), c.style) << c.weight;
        EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    }
}

TEST (ResourceCache, ValueRoleIsAlwaysRobotoMono)
{
    EXPECT_EQ (fontForRole (TypeStyle::Value).getTypefacePtr()->getName(), "Roboto Mono");
    EXPECT_EQ (fontForRole (TypeStyle::Preset).getTypefacePtr()->getStyle(), "Black");

    // With the last field true the weight has no effect: 100, 500 and 900 all give the Regular
    // face.
    for (const auto weight : { 100, 500, 900 })
    {
        const auto font = fontForTextStyle ({ 12.0f, weight, 0.4f, 16.0f, true });
        EXPECT_EQ (font.getTypefacePtr()->getName(), "Roboto Mono") << weight;
        EXPECT_EQ (font.getTypefacePtr()->getStyle(), "Regular") << weight;
    }
}

TEST (ResourceCache, WithoutEmbeddedTypefacesAnInstalledFallbackFamilyIsUsed)
{
    // This finder returns an empty file for whatever name it is asked, so getFont has to turn to
    // the fonts installed on the machine.
    ResourceCache empty { [] (const juce::String&) { return EmbeddedFile(); } };
    // The expected family is worked out from the machine's own font list, so the test holds
    // whichever of the candidates are installed.
    const auto installed = juce::Font::findAllTypefaceNames();

    const auto firstInstalled = [&installed] (const juce::StringArray& candidates)
    {
        for (const auto& candidate : candidates)
            if (installed.contains (candidate))
                return candidate;
        // With no candidate installed the default sans-serif is expected, for the monospaced list
        // too.
        return juce::Font::getDefaultSansSerifFontName();
    };

    EXPECT_EQ (empty.getFont ("Roboto Condensed", 12.0f, 600, "RobotoCondensed").getTypefaceName(),
               firstInstalled ({ "Roboto Condensed", "Roboto", "Inter", "SF Pro Display", "SF Pro Text", "Helvetica Neue",
                                 "Segoe UI Variable Display", "Segoe UI", "Ubuntu", "DejaVu Sans", "Liberation Sans" }));
    EXPECT_EQ (empty.getFont ("Roboto Mono", 12.0f, 400, "RobotoMono").getTypefaceName(),
               firstInstalled ({ "Roboto Mono", "Geist Mono", "SF Mono", "SFMono-Regular", "Menlo", "Cascadia Mono",
                                 "Consolas", "DejaVu Sans Mono", "Liberation Mono" }));
}

TEST (ResourceCache, ShadowKeysRoundTheRadiusToOneDecimal)
{
    CountingCache counting;
    const auto shadow = counting.cache.getShadowImage (120, 40, 4.0f);

    // The margin lies on all four sides, so each dimension grows by 144: 120 x 40 becomes 264 x
    // 184. The rectangle's centre is then at x = 72 + 60 = 132, the column sampled at the end of
    // this test.
    EXPECT_EQ (shadow.margin, 72);
    EXPECT_EQ (shadow.image.getBounds(), juce::Rectangle<int> (0, 0, 120 + 144, 40 + 144));
    // Comparing two juce::Image objects asks whether they share pixel data, not whether they look
    // alike. 4.04 rounds to 4.0 and finds the kept image, while 4.1 is a key of its own.
    EXPECT_EQ (shadow.image, counting.cache.getShadowImage (120, 40, 4.04f).image);
    EXPECT_NE (shadow.image, counting.cache.getShadowImage (120, 40, 4.1f).image);
    // A width of 0 is treated as 1, giving 1 + 144 = 145.
    EXPECT_EQ (counting.cache.getShadowImage (0, 1, 2.0f).image.getBounds(), juce::Rectangle<int> (0, 0, 145, 145));

    // The shadow falls below the rectangle: darker under its bottom edge than above its top edge.
    EXPECT_GT (shadow.image.getPixelAt (132, 72 + 40 + 10).getAlpha(), shadow.image.getPixelAt (132, 72 - 10).getAlpha());
}

TEST (ResourceCache, GlowSizesClampAndFadeToTheEdge)
{
    CountingCache counting;
    const auto colour = juce::Colour (0xffff6d24);

    // Sizes are held between 4 and 512, so 2 is raised and 2000 is lowered.
    EXPECT_EQ (counting.cache.getGlowImage (2, colour).getBounds(), juce::Rectangle<int> (0, 0, 4, 4));
    EXPECT_EQ (counting.cache.getGlowImage (2000, colour).getBounds(), juce::Rectangle<int> (0, 0, 512, 512));

    const auto glow = counting.cache.getGlowImage (100, colour);
    EXPECT_EQ (glow, counting.cache.getGlowImage (100, colour));
    EXPECT_GT (glow.getPixelAt (50, 50).getAlpha(), 240);
    EXPECT_EQ (glow.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (ResourceCache, ClearingDropsImagesAndDocumentsButKeepsTypefaces)
{
    CountingCache counting;
    counting.cache.getJson ("tokens.json");
    counting.cache.getFont ("Roboto Mono", 12.0f, 400, "RobotoMono");

    counting.cache.clearImagesAndDocuments();
    counting.cache.getJson ("tokens.json");
    counting.cache.getFont ("Roboto Mono", 12.0f, 400, "RobotoMono");

    // The second getJson had to search again after the clearing, but the second getFont did not.
    EXPECT_EQ (counting.lookups["tokens.json"], 2);
    EXPECT_EQ (counting.lookups["RobotoMono-Regular.ttf"], 1);
}

TEST (ResourceCache, LastProcessorEmptiesTheSharedMaps)
{
    // A processor left alive elsewhere would keep the count above zero when the two below go, and
    // the maps would not be emptied.
    ASSERT_EQ (CindralProcessor::getInstanceCount(), 0);
    auto& shared = ResourceCache::getInstance();
    // Holding this image keeps its pixel data alive, so an image made later cannot land on the
    // same address and pass for it.
    const auto before = shared.getGlowImage (64, juce::Colours::white);

    {
        CindralProcessor first;
        {
            CindralProcessor second;
        }
        // One processor has gone but another remains, so the kept glow must still be the same
        // object.
        EXPECT_EQ (shared.getGlowImage (64, juce::Colours::white), before);
    }

    EXPECT_NE (shared.getGlowImage (64, juce::Colours::white), before);
}

} // namespace
} // namespace cindral::ui
