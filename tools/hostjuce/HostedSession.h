#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace cindral::tools
{

/** Edits the session inside a hosted VST3 instance's state and hands it back, as a host
    restoring an edited project would. JUCE's VST3 host wraps a plug-in's state in its own
    "VST3PluginState" element; the component's part starts with the session as binary XML,
    followed by the wrapper's private data, which is kept as it is. False when the state is not
    laid out that way. Message thread. */
inline bool editHostedSession (juce::AudioPluginInstance& plugin, const std::function<void (juce::XmlElement&)>& edit)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = wrapper != nullptr ? wrapper->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return false;

    juce::MemoryBlock componentState;
    if (! componentState.fromBase64Encoding (component->getAllSubText()) || componentState.getSize() < 8)
        return false;

    auto session = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
    if (session == nullptr)
        return false;

    // Binary XML: a four-byte magic number, the text's length, the text and its terminating zero.
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (componentState.getData()) + 4);
    const auto sessionBytes = 8 + textLength + 1;
    if (sessionBytes > componentState.getSize())
        return false;

    edit (*session);

    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*session, edited);
    edited.append (static_cast<const char*> (componentState.getData()) + sessionBytes, componentState.getSize() - sessionBytes);

    component->deleteAllTextElements();
    component->addTextElement (edited.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (*wrapper, hostState);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
    return true;
}

} // namespace cindral::tools
