#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

// A preset file may have been edited by hand, truncated or written by another program.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = cindral::fuzz::freshProcessor();
    auto& presets = processor.getPresetManager();

    static const auto file = cindral::PresetManager::getPresetsFolder().getChildFile ("Fuzz.cindral");
    if (! file.replaceWithData (data, size))
        __builtin_trap();

    presets.loadUserPreset ("Fuzz");
    cindral::fuzz::requireLegalParameters (processor);
    return 0;
}
