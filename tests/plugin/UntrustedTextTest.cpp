#include "shared/UntrustedText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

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

TEST (UntrustedText, OnlyWellFormedUtf8IsValid)
{
    using namespace std::string_view_literals;

    struct Case
    {
        std::string_view bytes;
        bool valid;
    };

    const Case cases[] {
        { "plain"sv, true },
        { "\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e \xf4\x8f\xbf\xbf"sv, true }, // 2, 3 and 4 bytes, U+10FFFF
        { "ok\0\xff after the end"sv, true },
        { "\xc0\xad"sv, false },         // overlong '-'
        { "\xe0\x9a\x91"sv, false },     // overlong two-byte character
        { "\xf0\x80\x80\xaf"sv, false }, // overlong '/'
        { "\xed\xa0\x80"sv, false },     // surrogate
        { "\xf4\x90\x80\x80"sv, false }, // above U+10FFFF
        { "\xe2\x82"sv, false },         // cut short
        { "\xe2\x28\xa1"sv, false },     // broken continuation
        { "\x80"sv, false },             // continuation without a lead
        { "\xf8\x88\x80\x80\x80"sv, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.bytes;
}

} // namespace
} // namespace cindral
