#include "ui/core/AnimationManager.h"

#include <algorithm>

namespace cindral::ui
{

AnimationManager::AnimationManager()
{
    startTimer (1000 / frameRate);
    previousTicks = juce::Time::getHighResolutionTicks();
}

AnimationManager::~AnimationManager()
{
    stopTimer();
}

void AnimationManager::setFrameRate (int ticksPerSecond)
{
    if (ticksPerSecond <= 0 || (ticksPerSecond == frameRate && isTimerRunning()))
        return;

    frameRate = ticksPerSecond;
    startTimer (1000 / frameRate);
}

void AnimationManager::addListener (Listener* listener)
{
    if (listener != nullptr && ! isRegistered (listener))
        listeners.push_back (listener);
}

void AnimationManager::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void AnimationManager::tick (double elapsedSeconds)
{
    const auto dt = std::clamp (elapsedSeconds, 0.0, kMaximumTickSeconds);
    const auto snapshot = listeners;

    for (auto* listener : snapshot)
    {
        // A listener destroyed by an earlier one during this tick is no longer registered.
        if (! isRegistered (listener) || ! listener->animate (dt))
            continue;

        if (auto* component = listener->getAnimatedComponent())
        {
            const auto area = listener->getRepaintArea();

            if (area.getWidth() > 0 && area.getHeight() > 0)
                component->repaint (area);
            else
                component->repaint();
        }
    }
}

void AnimationManager::timerCallback()
{
    const auto now = juce::Time::getHighResolutionTicks();
    const auto elapsed = juce::Time::highResolutionTicksToSeconds (now - previousTicks);
    previousTicks = now;
    tick (elapsed);
    paintPendingRepaints();
}

void AnimationManager::paintPendingRepaints()
{
   #if JUCE_WINDOWS
    // JUCE's Windows windows hold repaints back until the display's next vertical blank. Where
    // no blank is ever reported (remote desktops, virtual machines, some drivers) the editor would
    // freeze on its first picture, so each tick hands the held repaints over itself.
    std::vector<juce::ComponentPeer*> peers;
    for (auto* listener : listeners)
        if (auto* component = listener->getAnimatedComponent())
            if (auto* peer = component->getPeer(); peer != nullptr && std::find (peers.begin(), peers.end(), peer) == peers.end())
                peers.push_back (peer);

    // Painting can dispatch window messages that close a window, so each peer is checked again.
    for (auto* peer : peers)
        if (juce::ComponentPeer::isValidPeer (peer))
            peer->performAnyPendingRepaintsNow();
   #endif
}

bool AnimationManager::isRegistered (const Listener* listener) const
{
    return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
}

} // namespace cindral::ui
