#include "plugin/SessionState.h"

#include "engine/SignalChain.h"
#include "plugin/Parameters.h"
#include "presets/PresetManager.h"
#include "shared/StoredValues.h"
#include "shared/UntrustedText.h"
#include "ui/editor/EditorScale.h"

#include <cmath>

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
    const juce::Identifier kRenderQualityProperty { "renderQuality" };


    /** An attribute written twice in the XML stays twice in the tree: the framework reads the
        first copy, but writing the tree keeps the last. Each name keeps its first value here, so
        that what is saved is what was read. */
    void keepFirstOfRepeatedProperties (juce::ValueTree& child)
    {
        juce::NamedValueSet firstValues;
        for (int i = 0; i < child.getNumProperties(); ++i)
        {
            const auto name = child.getPropertyName (i);
            if (! firstValues.contains (name))
                firstValues.set (name, child[name]);
        }

        if (firstValues.size() == child.getNumProperties())
            return;

        child.removeAllProperties (nullptr);
        for (const auto& property : firstValues)
            child.setProperty (property.name, property.value, nullptr);
    }

    /** Settles the values of a tree read from outside, in place: the tree is the reader's own,
        taken from the document it was read from. */
    juce::ValueTree withLegalValues (juce::ValueTree parameterTree,
                                     const juce::AudioProcessorValueTreeState& parameters)
    {
        // Every child naming a parameter, whatever its type: the framework binds a parameter to
        // the first child with its id, a "PARAM" or not.
        for (auto child : parameterTree)
        {
            // Rebuilt from the first copies of its id and value. An entry without a value stays
            // without one (the parameter takes its default).
            if (auto* parameter = parameters.getParameter (child[kIdProperty].toString()))
            {
                const auto storedValue = child[kValueProperty];
                child.removeAllProperties (nullptr);
                child.setProperty (kIdProperty, parameter->paramID, nullptr);

                if (! storedValue.isVoid())
                    child.setProperty (kValueProperty, legalPlainValue (*parameter, storedNumber (storedValue)), nullptr);
            }
            else
            {
                keepFirstOfRepeatedProperties (child);
            }
        }

        return parameterTree;
    }

    /** A child of the document read, taken out of it to become a tree of its own. */
    juce::ValueTree detached (juce::ValueTree parent, const juce::ValueTree& child)
    {
        parent.removeChild (child, nullptr);
        return child;
    }

    /** A scale outside what the editor offers, or no number at all, reads as never set: kept, it
        would be written back into the next session (JUCE cannot write NaN). */
    float readEditorScale (const juce::ValueTree& session)
    {
        const auto scale = storedNumber (session.getProperty (kEditorScaleProperty, 0.0));
        return scale >= ui::kMinimumEditorScale && scale <= ui::kMaximumEditorScale ? static_cast<float> (scale) : 0.0f;
    }

    /** An index among `count` items: a number out of range goes to the nearer end, anything
        that is no number to the first. */
    int readIndex (const juce::var& stored, int count)
    {
        const auto number = storedNumber (stored);
        return std::isnan (number) ? 0 : static_cast<int> (juce::jlimit (0.0, (double) (count - 1), std::floor (number)));
    }

    /** Every session before the setting existed lacks it and plays its bounces as it plays;
        anything but one of the choices' numbers does the same. */
    int readRenderQuality (const juce::ValueTree& session)
    {
        const auto stored = storedNumber (session.getProperty (kRenderQualityProperty, SignalChain::kFollowQuality));
        const auto isChoice = stored >= SignalChain::kFollowQuality && stored <= SignalChain::kLinearPhase8x
                           && stored == std::floor (stored);
        return isChoice ? static_cast<int> (stored) : SignalChain::kFollowQuality;
    }

    /** A slot's content becomes the live tree when the slot is selected, so anything but a
        parameter tree is refused here rather than there. */
    juce::ValueTree readCompareSlot (const juce::ValueTree& holder, const juce::AudioProcessorValueTreeState& parameters)
    {
        const auto content = holder.getChild (0);
        return content.hasType (kParameterTreeType) ? withLegalValues (detached (holder, content), parameters) : juce::ValueTree();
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

    void setXmlAttribute (juce::XmlElement& xml, const juce::Identifier& name, const juce::var& value)
    {
        xml.setAttribute (name, value.toString());
    }

    /** Written element by element rather than through one tree holding copies of the three
        parameter trees; the text is the same as that tree's. */
    std::unique_ptr<juce::XmlElement> createXml (const SessionState& state)
    {
        auto session = std::make_unique<juce::XmlElement> (kSessionType);

        if (state.parameterTree.isValid())
            session->addChildElement (state.parameterTree.createXml().release());

        setXmlAttribute (*session, kEditorScaleProperty, static_cast<double> (state.editorScale));
        setXmlAttribute (*session, kSimpleModeProperty, state.simpleMode);
        setXmlAttribute (*session, kActiveSlotProperty, state.activeSlot);
        setXmlAttribute (*session, kProgramProperty, state.program);
        setXmlAttribute (*session, kRenderQualityProperty, state.renderQuality);

        auto* compare = session->createNewChildElement (kCompareType);

        for (size_t i = 0; i < state.compareSlots.size(); ++i)
        {
            auto* holder = compare->createNewChildElement (kSlotTypes[i]);

            if (state.compareSlots[i].isValid())
                holder->addChildElement (state.compareSlots[i].createXml().release());
        }

        return session;
    }

    std::optional<SessionState> fromXml (const juce::XmlElement& xml, const juce::AudioProcessorValueTreeState& parameters)
    {
        auto tree = juce::ValueTree::fromXml (xml);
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
            session.parameterTree = withLegalValues (detached (tree, live), parameters);

        session.editorScale = readEditorScale (tree);
        session.simpleMode = static_cast<bool> (tree.getProperty (kSimpleModeProperty, false));
        session.activeSlot = readIndex (tree.getProperty (kActiveSlotProperty, 0), 2);
        session.program = readIndex (tree.getProperty (kProgramProperty, 0), (int) PresetManager::getFactoryPresets().size());
        session.renderQuality = readRenderQuality (tree);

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
