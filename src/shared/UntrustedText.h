#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <limits>

// Checks on text from outside (a host's state, a preset file, the update feed) before JUCE's
// readers see it: they trust their input to be well-formed in ways a file or a network reply
// does not promise.

namespace cindral
{

/** JUCE steps through UTF-8 by the lead byte alone, so a truncated or invalid sequence would
    carry its readers past the end of the text. Checks the bytes up to the first zero. */
inline bool isValidUtf8 (const char* text, size_t numBytes) noexcept
{
    const auto limit = (size_t) std::numeric_limits<int>::max();
    return juce::CharPointer_UTF8::isValidString (text, (int) juce::jmin (numBytes, limit));
}

inline bool isValidUtf8 (const juce::String& text) noexcept
{
    const auto start = text.getCharPointer();
    return isValidUtf8 (start.getAddress(), (size_t) (start.findTerminatingNull().getAddress() - start.getAddress()));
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

/** Whether JUCE's XML reader can be given the text: valid UTF-8, and none of the refusals above. */
inline bool isReadableXml (const char* text, size_t numBytes, int maxElements) noexcept
{
    return isValidUtf8 (text, numBytes) && ! holdsMoreElementsThan (maxElements, text, numBytes)
        && ! holdsInnerProcessingInstruction (text, numBytes);
}

} // namespace cindral
