/*
 * Keeps one number, the editor scale, as an attribute of a small XML file. Reading narrows the
 * input in stages: file size, UTF-8 validity, XML shape, root tag and attribute, then the number
 * itself. A failure at any stage gives an empty result, so callers handle a missing file and a
 * damaged one alike.
 */
#include "ui/editor/InterfaceSettings.h"

#include "shared/StoredValues.h"
#include "shared/UntrustedText.h"
#include "ui/editor/EditorScale.h"

namespace cindral::ui
{

namespace
{
    const juce::Identifier kRootTag { "CindralInterface" };
    const juce::Identifier kScaleAttribute { "scale" };

    // The file holds one element; anything far larger is not ours.
    constexpr juce::int64 kMaxFileBytes = 64 * 1024;
    constexpr int kMaxElements = 16;
}

juce::File interfaceSettingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kelvane Dezizuvediv")
        .getChildFile ("The Cindral")
        .getChildFile ("interface.xml");
}

std::optional<float> parseInterfaceScale (const juce::String& text)
{
    // Runs before the parser, so text it rejects never reaches parseXML.
    if (! isReadableXml (text.toRawUTF8(), storedBytes (text), kMaxElements))
        return std::nullopt;

    const auto xml = juce::parseXML (text);
    if (xml == nullptr || ! xml->hasTagName (kRootTag.toString()) || ! xml->hasAttribute (kScaleAttribute.toString()))
        return std::nullopt;

    return usableScale ((float) storedNumber (xml->getStringAttribute (kScaleAttribute)));
}

std::optional<float> readInterfaceScale (const juce::File& file)
{
    // The size is tested before loading, so an oversized file is not read into memory; exactly 64
    // KiB still passes.
    if (! file.existsAsFile() || file.getSize() > kMaxFileBytes)
        return std::nullopt;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return std::nullopt;

    // Must look at the raw bytes, before toString() turns them into a String.
    if (! isValidUtf8 (static_cast<const char*> (bytes.getData()), bytes.getSize()))
        return std::nullopt;

    return parseInterfaceScale (bytes.toString());
}

bool writeInterfaceScale (const juce::File& file, float scale)
{
    // Also succeeds when the folder already exists; on a first run it creates the missing parents.
    if (! file.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement root (kRootTag);
    root.setAttribute (kScaleAttribute, (double) scale);
    return writeXmlWhole (root, file);
}

} // namespace cindral::ui
