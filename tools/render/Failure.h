#pragma once

#include <juce_core/juce_core.h>

namespace cindral::tools
{

/** Why the render tool refuses to go on: a usage error or an unusable file. main prints it
    and ends with status 1. */
struct Failure
{
    juce::String message;
};

} // namespace cindral::tools
