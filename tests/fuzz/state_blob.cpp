#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <limits>

// A host hands back whatever bytes its project file holds.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = cindral::fuzz::freshProcessor();
    processor.setStateInformation (data, (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max()));
    cindral::fuzz::requireLegalParameters (processor);

    // Whatever was accepted must save, and a saved session must restore to itself.
    juce::MemoryBlock saved, savedAgain;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    cindral::fuzz::requireLegalParameters (processor);
    processor.getStateInformation (savedAgain);
    if (saved != savedAgain)
        __builtin_trap();

    return 0;
}
