#include "FuzzSupport.h"
#include "plugin/SessionState.h"

#include <cstddef>
#include <cstdint>

// A host hands back whatever bytes its project file holds.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& shared = cindral::fuzz::sharedProcessor();
    auto& processor = *shared.processor;
    const auto numBytes = cindral::fuzz::sizeAsInt (size);

    // Most inputs are refused; asking the reader first spares them a saved session each.
    const auto accepted = cindral::SessionState::readFrom (data, numBytes, processor.getParameters()).has_value();
    processor.setStateInformation (data, numBytes);
    cindral::fuzz::requireLegalParameters (processor);

    // A refused session leaves the processor as it was.
    if (! accepted)
    {
        if (! shared.looksUntouched())
            __builtin_trap();
        return 0;
    }

    // Whatever was accepted must save, and a saved session must restore to itself.
    juce::MemoryBlock saved, savedAgain;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    cindral::fuzz::requireLegalParameters (processor);
    processor.getStateInformation (savedAgain);
    if (saved != savedAgain)
        __builtin_trap();

    shared.restoreDefaultSession();
    return 0;
}
