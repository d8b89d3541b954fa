#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

namespace cindral::tools
{

/** A hosted VST3 instance's state as JUCE's VST3 host lays it out: its own "VST3PluginState"
    element, whose component part starts with the plug-in's session as binary XML, followed by
    the wrapper's private data. */
struct HostedState
{
    std::unique_ptr<juce::XmlElement> wrapper;
    juce::XmlElement* component = nullptr;
    juce::MemoryBlock componentState;
    std::unique_ptr<juce::XmlElement> session;
    size_t sessionBytes = 0;
};

/** The state of the instance, or nothing when it is not laid out that way. Message thread. */
inline std::optional<HostedState> readHostedState (juce::AudioPluginInstance& plugin)
{
    HostedState state;
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    state.wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    state.component = state.wrapper != nullptr ? state.wrapper->getChildByName ("IComponent") : nullptr;
    if (state.component == nullptr)
        return {};

    if (! state.componentState.fromBase64Encoding (state.component->getAllSubText()) || state.componentState.getSize() < 8)
        return {};

    state.session = juce::AudioProcessor::getXmlFromBinary (state.componentState.getData(), (int) state.componentState.getSize());
    if (state.session == nullptr)
        return {};

    // Binary XML: a four-byte magic number, the text's length, the text and its terminating zero.
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (state.componentState.getData()) + 4);
    state.sessionBytes = 8 + textLength + 1;
    if (state.sessionBytes > state.componentState.getSize())
        return {};

    return state;
}

/** Edits the session inside a hosted VST3 instance's state and hands it back, as a host
    restoring an edited project would; the wrapper's private data is kept as it is. False when
    the state is not laid out as readHostedState reads it. Message thread. */
inline bool editHostedSession (juce::AudioPluginInstance& plugin, const std::function<void (juce::XmlElement&)>& edit)
{
    auto state = readHostedState (plugin);
    if (! state.has_value())
        return false;

    edit (*state->session);

    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*state->session, edited);
    edited.append (static_cast<const char*> (state->componentState.getData()) + state->sessionBytes,
                   state->componentState.getSize() - state->sessionBytes);

    state->component->deleteAllTextElements();
    state->component->addTextElement (edited.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (*state->wrapper, hostState);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
    return true;
}

} // namespace cindral::tools
