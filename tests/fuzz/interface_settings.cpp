#include "shared/UntrustedText.h"
#include "ui/editor/InterfaceSettings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// "interface.xml" is a file any user or program can edit. The text reaches the parser as the
// file reader hands it over: only when it is valid UTF-8.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);
    if (! cindral::isValidUtf8 (text, size))
        return 0;

    const auto scale = cindral::ui::parseInterfaceScale (juce::String::fromUTF8 (text, (int) size));
    if (scale.has_value() && ! (std::isfinite (*scale) && *scale > 0.01f))
        __builtin_trap();

    return 0;
}
