#pragma once

#include "shared/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace cindral
{
class CindralProcessor;
}

namespace cindral::ui
{

class AnimationManager;
class ValueBubble;

/** The editor's handles to the processor, its parameters and the animation clock. The editor
    owns one and outlives every component that keeps a reference to it. Message thread only.

    The processor's VisualState is not reached through here: panels that show live engine
    values get it as their own constructor argument, read it on their ticks and in paint with
    relaxed loads, and treat what they read as a display hint. */
struct UIContext
{
    CindralProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    const std::array<std::atomic<float>*, kNumParameters>& parameterCache;
    AnimationManager& animations;

    /** Where a knob shows its value while hovered or dragged: the editor's bubble, or null where
        nothing shows it (a panel built alone). */
    ValueBubble* valueBubble = nullptr;

    /** The parameter's plain value as the processor holds it now. */
    float plainValue (int parameterIndex) const noexcept
    {
        return parameterCache[(size_t) parameterIndex]->load (std::memory_order_relaxed);
    }

    /** Starts an undo step named after the parameter, so that the editor's undo key steps
        back one user edit at a time. Does nothing when the tree has no undo manager. */
    void beginUndoTransaction (int parameterIndex) const;
};

/** The display name in the parameter table, or empty for an index outside it. */
juce::String parameterName (int parameterIndex);

/** The normalised step an arrow key asks of a continuous control: Up and Right step up, Down
    and Left step down, by a fiftieth of the range or a tenth of that with Shift. Nothing for
    other keys or with Ctrl or Alt held, which belong to the host and the editor. */
std::optional<float> arrowKeyStep (const juce::KeyPress& key);

/** The parameter at this table index, or null when the tree holds none with its id. */
juce::RangedAudioParameter* findParameter (const UIContext& context, int parameterIndex);

/** An attachment that has already reported the parameter's value once, or null without a
    parameter. */
std::unique_ptr<juce::ParameterAttachment> attachToParameter (juce::RangedAudioParameter* parameter,
                                                              std::function<void (float)> onValue);

/** Sets the parameter to the legal value nearest a normalised position, through its attachment:
    as one step of a gesture the control has begun, or as a gesture of its own. */
void setNormalisedThroughAttachment (juce::RangedAudioParameter& parameter, juce::ParameterAttachment& attachment,
                                     float normalised, bool partOfGesture);

} // namespace cindral::ui
