/*
 * Finds the index whose original file name matches, then fetches that entry's bytes by its
 * resource name; the caller gets a pointer into static data, not a copy.
 */
#include "ui/resources/EmbeddedFiles.h"

#include "CindralBinaryData.h"

namespace cindral::ui
{

EmbeddedFile findEmbeddedFile (const juce::String& fileName)
{
    for (int i = 0; i < CindralBinaryData::namedResourceListSize; ++i)
    {
        if (fileName != CindralBinaryData::originalFilenames[i])
            continue;

        EmbeddedFile file;
        file.data = CindralBinaryData::getNamedResource (CindralBinaryData::namedResourceList[i], file.size);
        return file;
    }

    return {};
}

} // namespace cindral::ui
