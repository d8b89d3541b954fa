#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

/** The input as the whole content of a new file. Not through a temporary file renamed over the
    old one, as File::replaceWithData writes: renaming over a file makes the file system write
    its data out to the disk, for every input. */
static bool writeAsNewFile (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    if (! file.deleteFile())
        return false;

    {
        juce::FileOutputStream out (file);
        if (! out.openedOk() || (size > 0 && ! out.write (data, size)))
            return false;
    }

    return file.getSize() == (juce::int64) size;
}

// A preset file may have been edited by hand, truncated or written by another program. It goes
// through the file system as a user's does.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& shared = cindral::fuzz::sharedProcessor();
    auto& presets = shared.processor->getPresetManager();

    static const auto file = []
    {
        const auto folder = cindral::PresetManager::getPresetsFolder();
        folder.createDirectory();
        return folder.getChildFile ("Fuzz.cindral");
    }();
    if (! writeAsNewFile (file, data, size))
        __builtin_trap();

    // A refused file leaves the parameters and the preset's name as they were.
    if (! presets.loadUserPreset ("Fuzz") && ! shared.looksUntouched())
        __builtin_trap();
    cindral::fuzz::requireLegalParameters (*shared.processor);

    shared.restoreDefaultParameters();
    shared.forgetUnusedNames();
    return 0;
}
