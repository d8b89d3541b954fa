#include "shared/UntrustedText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cindral
{
namespace
{

TEST (UntrustedText, XmlWithAReferenceJuceWriterNeverWritesIsRefused)
{
    // JUCE's reader would step past the end of the text, or of an entity's expansion, on the
    // unfinished references.
    struct Case
    {
        const char* text;
        bool readable;
    };

    const Case cases[] {
        { "<a>&#x", false },
        { "<a>&#X4", false },
        { "<a b='&#x41", false },
        { "<\nz>'&#X", false },
        { "<a>&#x0123456789;</a>", false },
        { "<-->&#x1>&<-->&#x1e;9#x1eV<\n99CTz", false },
        { "<a>&name;</a>", false },
        { "<a>&#65</a>", false },
        { "<a b='&amp;&lt;&gt;&quot;&apos;'>&#x41;&#65;&AMP;</a>", true },
        { "<a>x41 #x41;</a>", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isReadableXml (c.text, std::strlen (c.text), 16), c.readable) << c.text;
}

} // namespace
} // namespace cindral
