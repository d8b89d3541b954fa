#pragma once

#include <juce_core/juce_core.h>

namespace cindral::ui
{

/** The bytes of one file compiled into the plug-in; empty when there is no such file. */
struct EmbeddedFile
{
    const char* data = nullptr;
    int size = 0;

    bool exists() const noexcept { return data != nullptr && size > 0; }
};

/** Looks a file up by its exact, case-sensitive name. */
EmbeddedFile findEmbeddedFile (const juce::String& fileName);

} // namespace cindral::ui
