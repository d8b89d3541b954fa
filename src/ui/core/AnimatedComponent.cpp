/*
 * Ties a component's registration with the animation clock to its own lifetime, and opens the
 * host's menu for a parameter by way of the enclosing plugin editor and its host context.
 */
#include "ui/core/AnimatedComponent.h"

namespace cindral::ui
{

AnimatedComponent::AnimatedComponent (AnimationManager& manager)
    : animations (manager)
{
    animations.addListener (this);
}

AnimatedComponent::~AnimatedComponent()
{
    // The manager is held by reference and used here, so it must outlive this component.
    animations.removeListener (this);
}

bool AnimatedComponent::showHostMenuForParameter (juce::AudioProcessorParameter* parameter)
{
    if (parameter == nullptr)
        return false;

    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (editor == nullptr)
        return false;

    auto* hostContext = editor->getHostContext();
    if (hostContext == nullptr)
        return false;

    auto menu = hostContext->getContextMenuForParameter (parameter);
    if (menu == nullptr)
        return false;

    // The host places its menu relative to the editor's top-left corner.
    menu->showNativeMenu (editor->getLocalPoint (this, juce::Point<int>()));
    // True means that a host menu was found and asked to show, so the caller can use false to fall
    // back on its own handling.
    return true;
}

} // namespace cindral::ui
