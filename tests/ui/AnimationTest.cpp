/*
 * Tests the clock that hands time steps to registered listeners and the tween that turns such
 * steps into an eased value. The clock tests register a RecordingListener, tick by hand and
 * compare the steps it stored. The tween tests call advance directly with chosen times, so no
 * timer or real waiting is involved.
 */
#include "ui/core/AnimationManager.h"
#include "ui/core/Tween.h"

#include <gtest/gtest.h>

namespace cindral::ui
{
namespace
{

constexpr double kRun = 0.2;

/** Records the time steps it is given and can unregister another listener mid-tick. */
struct RecordingListener : AnimationManager::Listener
{
    // Returning false does not unregister the listener: the stall test ticks twice and expects two
    // recorded steps.
    bool animate (double elapsedSeconds) override
    {
        steps.push_back (elapsedSeconds);

        // The manager pointer must be set whenever removeDuringTick is.
        if (removeDuringTick != nullptr)
            manager->removeListener (removeDuringTick);

        return false;
    }

    std::vector<double> steps;
    AnimationManager* manager = nullptr;
    Listener* removeDuringTick = nullptr;
};

TEST (AnimationClock, StallAdvancesByATenthOfASecondOnly)
{
    AnimationManager manager;
    RecordingListener listener;
    manager.addListener (&listener);

    manager.tick (2.0);
    manager.tick (-0.5);

    // A gap of 2 s is cut to 0.1 s and a clock running backwards counts as no time.
    EXPECT_EQ (listener.steps, (std::vector<double> { 0.1, 0.0 }));

    Tween tween;
    tween.animateTo (1.0f, 0.5);
    tween.advance (listener.steps.front());
    // The capped step is a fifth of the 0.5 s run, so the tween stands at 1 - 0.8^4, about 0.59,
    // instead of having finished.
    EXPECT_NEAR (tween.current, easeOutQuart (0.2f), 1.0e-6f);
}

TEST (AnimationClock, ListenerAddedTwiceIsCalledOnceAndRemovedCompletely)
{
    AnimationManager manager;
    RecordingListener listener;
    manager.addListener (&listener);
    manager.addListener (&listener);

    manager.tick (0.01);
    EXPECT_EQ (listener.steps.size(), 1u);

    manager.removeListener (&listener);
    manager.tick (0.01);
    EXPECT_EQ (listener.steps.size(), 1u);
}

TEST (AnimationClock, ListenerRemovedDuringATickIsSkipped)
{
    AnimationManager manager;
    RecordingListener first, second;
    first.manager = &manager;
    first.removeDuringTick = &second;
    // The order of registration matters: first is called before second and removes it while it is
    // still waiting for its turn in the same tick.
    manager.addListener (&first);
    manager.addListener (&second);

    manager.tick (0.01);

    EXPECT_EQ (first.steps.size(), 1u);
    EXPECT_TRUE (second.steps.empty());
}

TEST (Tween, AnimateToTheShownValueStartsNoRun)
{
    Tween tween;
    tween.jumpTo (0.5f);

    EXPECT_FALSE (tween.animateTo (0.5f, kRun));
    EXPECT_FALSE (tween.running);
    EXPECT_FALSE (tween.advance (0.05));

    tween.animateTo (1.0f, kRun);
    // One second is well past the end of the run, so the tween rests on its target and asking for
    // that target again has nothing to animate.
    tween.advance (1.0);
    EXPECT_FALSE (tween.animateTo (1.0f, kRun));
    EXPECT_FALSE (tween.running);
}

TEST (Tween, SameTargetDuringARunDoesNotRestartIt)
{
    Tween tween;
    ASSERT_TRUE (tween.animateTo (1.0f, kRun));
    tween.advance (0.1);
    const auto halfway = tween.current;

    tween.animateTo (1.0f, kRun);
    // A restart would have set the elapsed time back to 0 and taken the halfway value as the new
    // start. As neither happens, the next 0.1 s completes the 0.2 s run.
    EXPECT_DOUBLE_EQ (tween.elapsed, 0.1);
    EXPECT_FLOAT_EQ (tween.from, 0.0f);

    // The step that finishes a run still returns true, because the value changed and has to be
    // drawn.
    EXPECT_TRUE (tween.advance (0.1));
    EXPECT_GT (tween.current, halfway);
    EXPECT_FLOAT_EQ (tween.current, 1.0f);
    EXPECT_FALSE (tween.running);
}

TEST (Tween, ZeroOrNegativeDurationLandsOnTheNextTick)
{
    for (const auto duration : { 0.0, -1.0 })
    {
        Tween tween;
        ASSERT_TRUE (tween.animateTo (0.75f, duration));
        EXPECT_DOUBLE_EQ (tween.duration, Tween::kMinimumDuration);

        // One frame at 30 per second is enough to complete the minimum duration.
        EXPECT_TRUE (tween.advance (1.0 / 30.0));
        EXPECT_FLOAT_EQ (tween.current, 0.75f);
        EXPECT_FALSE (tween.running);
    }
}

TEST (Tween, EasingAtHalfway)
{
    // The curves are 1 - (1 - t)^4 and 1 - (1 - t)^2, so halfway gives 1 - 0.0625 and 1 - 0.25.
    EXPECT_FLOAT_EQ (easeOutQuart (0.5f), 0.9375f);
    EXPECT_FLOAT_EQ (easeOutQuad (0.5f), 0.75f);
    EXPECT_FLOAT_EQ (easeOutQuart (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (easeOutQuad (0.0f), 0.0f);
}

} // namespace
} // namespace cindral::ui
