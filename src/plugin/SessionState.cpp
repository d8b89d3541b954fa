#include "plugin/SessionState.h"

#include "plugin/Parameters.h"
#include "shared/StoredValues.h"
#include "shared/UntrustedText.h"

#include <cmath>
#include <limits>

namespace cindral
{

namespace
{
    const juce::Identifier kSessionType { "CINDRAL_SESSION" };
    const juce::Identifier kParameterTreeType { "CINDRAL" };
    const juce::Identifier kCompareType { "COMPARE" };
    const std::array<juce::Identifier, 2> kSlotTypes { juce::Identifier { "A" }, juce::Identifier { "B" } };

    const juce::Identifier kIdProperty { "id" };
    const juce::Identifier kValueProperty { "value" };
    const juce::Identifier kEditorScaleProperty { "editorScale" };
    const juce::Identifier kSimpleModeProperty { "simpleMode" };
    const juce::Identifier kActiveSlotProperty { "activeSlot" };
    const juce::Identifier kProgramProperty { "program" };

    juce::ValueTree withLegalValues (const juce::ValueTree& parameterTree,
                                     const juce::AudioProcessorValueTreeState& parameters)
    {
        auto copy = parameterTree.createCopy();

        // Every child naming a parameter, whatever its type: the framework binds a parameter to
        // the first child with its id, a "PARAM" or not.
        for (auto child : copy)
        {
            // Rebuilt rather than edited: an attribute written twice in the XML stays twice in
            // the tree, and only its first copy would be settled. An entry without a value
            // stays without one (the parameter takes its default).
            if (auto* parameter = parameters.getParameter (child[kIdProperty].toString()))
            {
                const auto storedValue = child[kValueProperty];
                child.removeAllProperties (nullptr);
                child.setProperty (kIdProperty, parameter->paramID, nullptr);

                if (! storedValue.isVoid())
                    child.setProperty (kValueProperty, legalPlainValue (*parameter, storedNumber (storedValue)), nullptr);
            }
        }

        return copy;
    }

    /** A scale that is no finite number reads as never set; kept, it would be written back into
        the next session, which JUCE cannot do for NaN. */
    float readEditorScale (const juce::ValueTree& session)
    {
        const auto scale = storedNumber (session.getProperty (kEditorScaleProperty, 0.0));
        return std::isfinite (scale) && std::abs (scale) <= std::numeric_limits<float>::max() ? static_cast<float> (scale) : 0.0f;
    }

    /** A slot's content becomes the live tree when the slot is selected, so anything but a
        parameter tree is refused here rather than there. */
    juce::ValueTree readCompareSlot (const juce::ValueTree& holder, const juce::AudioProcessorValueTreeState& parameters)
    {
        const auto content = holder.getChild (0);
        return content.hasType (kParameterTreeType) ? withLegalValues (content, parameters) : juce::ValueTree();
    }

    /** A session has about 120 elements. */
    constexpr int kMaxSessionElements = 1024;
    constexpr int kWrapperHeaderBytes = 8;

    /** The text follows the binary wrapper's magic number and length, and the framework reads
        no further than that length: the checks must see the text it will read, which may end
        well before the block does. */
    bool holdsUnreadableXml (const void* data, int sizeInBytes)
    {
        if (sizeInBytes <= kWrapperHeaderBytes)
            return false;

        const auto statedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        const auto textBytes = juce::jmin (sizeInBytes - kWrapperHeaderBytes, statedLength);
        return textBytes > 0
            && ! isReadableXml (static_cast<const char*> (data) + kWrapperHeaderBytes, (size_t) textBytes, kMaxSessionElements);
    }

    std::unique_ptr<juce::XmlElement> createXml (const SessionState& state)
    {
        juce::ValueTree session { kSessionType };

        if (state.parameterTree.isValid())
            session.appendChild (state.parameterTree.createCopy(), nullptr);

        session.setProperty (kEditorScaleProperty, static_cast<double> (state.editorScale), nullptr);
        session.setProperty (kSimpleModeProperty, state.simpleMode, nullptr);
        session.setProperty (kActiveSlotProperty, state.activeSlot, nullptr);
        session.setProperty (kProgramProperty, state.program, nullptr);

        juce::ValueTree compare { kCompareType };

        for (size_t i = 0; i < state.compareSlots.size(); ++i)
        {
            juce::ValueTree holder { kSlotTypes[i] };

            if (state.compareSlots[i].isValid())
                holder.appendChild (state.compareSlots[i].createCopy(), nullptr);

            compare.appendChild (holder, nullptr);
        }

        session.appendChild (compare, nullptr);
        return session.createXml();
    }

    std::optional<SessionState> fromXml (const juce::XmlElement& xml, const juce::AudioProcessorValueTreeState& parameters)
    {
        const auto tree = juce::ValueTree::fromXml (xml);
        if (! tree.isValid())
            return std::nullopt;

        SessionState session;

        if (tree.hasType (kParameterTreeType))
        {
            session.parameterTree = withLegalValues (tree, parameters);
            session.isBareParameterTree = true;
            return session;
        }

        if (const auto live = tree.getChildWithName (kParameterTreeType); live.isValid())
            session.parameterTree = withLegalValues (live, parameters);

        session.editorScale = readEditorScale (tree);
        session.simpleMode = static_cast<bool> (tree.getProperty (kSimpleModeProperty, false));
        session.activeSlot = juce::jlimit (0, 1, static_cast<int> (tree.getProperty (kActiveSlotProperty, 0)));
        session.program = juce::jmax (0, static_cast<int> (tree.getProperty (kProgramProperty, 0)));

        const auto compare = tree.getChildWithName (kCompareType);

        for (size_t i = 0; i < session.compareSlots.size(); ++i)
            session.compareSlots[i] = readCompareSlot (compare.getChild (static_cast<int> (i)), parameters);

        return session;
    }
}

void SessionState::writeTo (juce::MemoryBlock& destData) const
{
    if (const auto xml = createXml (*this))
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

std::optional<SessionState> SessionState::readFrom (const void* data, int sizeInBytes,
                                                    const juce::AudioProcessorValueTreeState& parameters)
{
    if (data == nullptr || holdsUnreadableXml (data, sizeInBytes))
        return std::nullopt;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return std::nullopt;

    return fromXml (*xml, parameters);
}

} // namespace cindral
