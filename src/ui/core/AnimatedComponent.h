#pragma once

#include "ui/core/AnimationManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace cindral::ui
{

/** A component driven by the editor's clock: registered for its whole life, so the manager
    never calls a destroyed component. */
class AnimatedComponent : public juce::Component,
                          public AnimationManager::Listener
{
public:
    explicit AnimatedComponent (AnimationManager& manager);
    ~AnimatedComponent() override;

    juce::Component* getAnimatedComponent() override { return this; }

    /** Shows the host's context menu for the parameter at this component, for right-clicks.
        False when there is no parameter, no editor above this component, no host context or
        no menu from the host. */
    bool showHostMenuForParameter (juce::AudioProcessorParameter* parameter);

protected:
    AnimationManager& animations;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimatedComponent)
};

} // namespace cindral::ui
