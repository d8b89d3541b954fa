#include "update/UpdateCheck.h"

#include <cstddef>
#include <cstdint>
#include <limits>

// The feed's body comes from the network: any bytes at all.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    constexpr auto runningVersion = "1.5.4";
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data),
                                              (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max()));
    const auto info = cindral::parseUpdateInfo (text, runningVersion);

    // Only a web address may reach the browser.
    const auto isWebAddress = info.pageUrl.startsWithIgnoreCase ("https://") || info.pageUrl.startsWithIgnoreCase ("http://");
    if (info.available && (cindral::compareVersions (info.latestVersion, runningVersion) <= 0 || ! isWebAddress))
        __builtin_trap();

    return 0;
}
