#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace cindral::ui
{

/** The editor's single clock. Every tick advances the registered listeners by the time since
    the previous tick and repaints only what they report as changed. */
class AnimationManager : public juce::Timer
{
public:
    static constexpr int kDefaultFrameRate = 60;
    static constexpr double kMaximumTickSeconds = 0.1;

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Advances every animation of the object; true when anything visible changed. */
        virtual bool animate (double elapsedSeconds) = 0;

        virtual juce::Component* getAnimatedComponent() { return nullptr; }

        /** The area to repaint in the component's coordinates; empty means all of it. */
        virtual juce::Rectangle<int> getRepaintArea() { return {}; }
    };

    AnimationManager();
    ~AnimationManager() override;

    void setFrameRate (int ticksPerSecond);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Advances every listener by the elapsed time, clamped so that a stalled editor never
        makes animations jump. The timer calls it with the time since its previous tick. */
    void tick (double elapsedSeconds);

private:
    void timerCallback() override;
    void paintPendingRepaints();
    bool isRegistered (const Listener* listener) const;

    std::vector<Listener*> listeners;
    juce::int64 previousTicks = 0;
    int frameRate = kDefaultFrameRate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimationManager)
};

} // namespace cindral::ui
