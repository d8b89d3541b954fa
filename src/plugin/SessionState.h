#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

namespace cindral
{

/** The session a host keeps in its project: the live parameter tree, the editor's scale and
    mode, the active compare slot, the host program and both compare slots.

    Reading is forgiving. A part the input lacks, or holds in a shape that cannot be used, comes
    back empty (an invalid tree) so that the matching part of the processor stays as it was, and
    every parameter value read is made legal for its parameter first, so that neither the live
    parameters nor a compare slot can pick up a value outside its range. */
struct SessionState
{
    juce::ValueTree parameterTree;
    float editorScale = 0.0f;
    bool simpleMode = false;
    int activeSlot = 0;
    int program = 0;
    /** The oversampling of offline renders, -1 for the Quality parameter's (see CindralProcessor). */
    int renderQuality = -1;
    std::array<juce::ValueTree, 2> compareSlots;

    /** True when the input was a bare parameter tree: only `parameterTree` is meaningful. */
    bool isBareParameterTree = false;

    /** The framework's binary XML wrapper around the session tree. */
    void writeTo (juce::MemoryBlock& destData) const;

    /** Reads a session, or a bare parameter tree, checked against the live parameters;
        nothing when the block holds no readable XML. */
    static std::optional<SessionState> readFrom (const void* data, int sizeInBytes,
                                                 const juce::AudioProcessorValueTreeState& parameters);
};

} // namespace cindral
