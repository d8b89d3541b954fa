#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstring>

// Checks on text from outside (a host's state, a preset file, the update feed) before JUCE's
// readers see it: they trust their input to be well-formed in ways a file or a network reply
// does not promise.

namespace cindral
{

/** JUCE steps through UTF-8 by the lead byte alone, so a truncated or invalid sequence would
    carry its readers past the end of the text; and its own validator lets overlong forms (C0 AD,
    E0 9A 91) and surrogates through, which JUCE then reads and writes back as other characters,
    so a name or value would not survive being saved. Only well-formed UTF-8 passes (the table of
    the Unicode standard: shortest form, no surrogates, nothing above U+10FFFF). Checks the bytes
    up to the first zero. */
inline bool isValidUtf8 (const char* text, size_t numBytes) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    size_t i = 0;

    while (i < numBytes && bytes[i] != 0)
    {
        const auto lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The lead byte gives the length and the range its first continuation byte must lie in.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)       length = 2;
        else if (lead == 0xe0)                  { length = 3; low = 0xa0; }
        else if (lead == 0xed)                  { length = 3; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef)  length = 3;
        else if (lead == 0xf0)                  { length = 4; low = 0x90; }
        else if (lead == 0xf4)                  { length = 4; high = 0x8f; }
        else if (lead >= 0xf1 && lead <= 0xf3)  length = 4;
        else                                    return false;

        if (numBytes - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;

        for (size_t k = 2; k < length; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xbf)
                return false;

        i += length;
    }

    return true;
}

/** The bytes a String holds. Not getNumBytesAsUTF8: that re-encodes each character, so an
    overlong sequence JUCE lets through (E0 9A 91 for a two-byte character) counts shorter than it
    is stored, and a check bounded by it would stop before the text's end. */
inline size_t storedBytes (const juce::String& text) noexcept
{
    const auto start = text.getCharPointer();
    return (size_t) (start.findTerminatingNull().getAddress() - start.getAddress());
}

inline bool isValidUtf8 (const juce::String& text) noexcept
{
    return isValidUtf8 (text.toRawUTF8(), storedBytes (text));
}

/** JUCE 7.0.5's XML reader loops for ever when a processing instruction ("<?...?>") inside an
    element is followed by text, so XML from a file or a host is refused when it holds one
    anywhere but at its start, where the XML declaration stands. Reads the bytes up to the first
    zero or numBytes. */
inline bool holdsInnerProcessingInstruction (const char* text, size_t numBytes) noexcept
{
    size_t start = 0;
    while (start < numBytes && (text[start] == ' ' || text[start] == '\t' || text[start] == '\r'
                                || text[start] == '\n' || (unsigned char) text[start] >= 0x80))
        ++start;

    for (auto i = start + 1; i + 1 < numBytes && text[i] != 0; ++i)
        if (text[i] == '<' && text[i + 1] == '?')
            return true;

    return false;
}

/** The same reader recurses once per nesting level, so deeply nested text would overflow the
    stack. Every element opens with a '<' that no '/' follows, so their count bounds the depth. */
inline bool holdsMoreElementsThan (int maxElements, const char* text, size_t numBytes) noexcept
{
    int openings = 0;

    for (size_t i = 0; i + 1 < numBytes; ++i)
        if (text[i] == '<' && text[i + 1] != '/' && ++openings > maxElements)
            return true;

    return false;
}

/** The same reader steps one character past a hexadecimal character reference that lacks its
    ';', past the text's terminating zero when the reference ends the text, and it parses what an
    unknown entity ("&name;") expands to as more XML, where a reference the entity's name ends
    with runs past that text's end too. JUCE's writer emits only the five named entities and
    character references, so anything else after a '&' is refused. Reads the bytes up to the
    first zero or numBytes. */
inline bool holdsUnsafeReference (const char* text, size_t numBytes) noexcept
{
    size_t end = 0;
    while (end < numBytes && text[end] != 0)
        ++end;

    const auto startsWith = [&] (size_t at, const char* word)
    {
        const auto length = std::strlen (word);
        return at + length <= end && juce::CharPointer_ASCII (word).compareIgnoreCaseUpTo (juce::CharPointer_UTF8 (text + at), (int) length) == 0;
    };

    // '&#' (or '&#x'), between one and maxDigits digits of the base, then ';'.
    const auto isCharacterReference = [&] (size_t at, bool hex, size_t maxDigits)
    {
        size_t digits = 0;
        while (at + digits < end && digits <= maxDigits
               && (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[at + digits]) >= 0
                       : juce::CharacterFunctions::isDigit (text[at + digits])))
            ++digits;

        return digits >= 1 && digits <= maxDigits && at + digits < end && text[at + digits] == ';';
    };

    for (size_t i = 0; i < end; ++i)
    {
        if (text[i] != '&')
            continue;

        const auto known = startsWith (i + 1, "amp;") || startsWith (i + 1, "quot;") || startsWith (i + 1, "apos;")
                        || startsWith (i + 1, "lt;") || startsWith (i + 1, "gt;")
                        || (startsWith (i + 1, "#x") && isCharacterReference (i + 3, true, 8))
                        || (startsWith (i + 1, "#") && isCharacterReference (i + 2, false, 12));
        if (! known)
            return true;
    }

    return false;
}

/** Whether JUCE's XML reader can be given the text: valid UTF-8, and none of the refusals above. */
inline bool isReadableXml (const char* text, size_t numBytes, int maxElements) noexcept
{
    return isValidUtf8 (text, numBytes) && ! holdsMoreElementsThan (maxElements, text, numBytes)
        && ! holdsInnerProcessingInstruction (text, numBytes) && ! holdsUnsafeReference (text, numBytes);
}

} // namespace cindral
