/*
 * Moves one float from its shown value to a target along an easing curve. animateTo() sets up the
 * run, each advance() adds elapsed time and recomputes the value from the start point, and
 * jumpTo() ends a run at once.
 */
#include "ui/core/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cindral::ui
{

namespace
{
    bool nearlyEqual (float a, float b) noexcept
    {
        // The tolerance grows with the values: about 0.00000012 up to 1, about 0.00012 at 1000.
        const auto scale = std::max ({ 1.0f, std::abs (a), std::abs (b) });
        return std::abs (a - b) <= std::numeric_limits<float>::epsilon() * scale;
    }
}

float easeOutQuart (float progress) noexcept
{
    const auto remaining = 1.0f - progress;
    return 1.0f - remaining * remaining * remaining * remaining;
}

float easeOutQuad (float progress) noexcept
{
    const auto remaining = 1.0f - progress;
    return 1.0f - remaining * remaining;
}

bool Tween::animateTo (float newTarget, double newDuration, Easing newEasing) noexcept
{
    // A finished run keeps its elapsed time, so asking again for the target it reached also stops
    // here.
    if (nearlyEqual (newTarget, target) && elapsed != 0.0)
        return false;

    from = current;
    target = newTarget;
    // The minimum keeps advance() from dividing by zero.
    duration = std::max (newDuration, kMinimumDuration);
    easing = newEasing;
    elapsed = 0.0;
    running = ! nearlyEqual (current, target);
    return running;
}

bool Tween::advance (double deltaSeconds) noexcept
{
    if (! running)
        return false;

    const auto previous = current;
    elapsed += deltaSeconds;
    const auto progress = (float) std::clamp (elapsed / duration, 0.0, 1.0);
    // Halfway from 0 to 1, easeOutQuart gives 1 - 0.5^4 = 0.9375.
    current = from + (target - from) * easing (progress);

    if (progress >= 1.0f)
    {
        // Lands exactly on the target, without the rounding of the sum above.
        current = target;
        running = false;
    }

    return ! nearlyEqual (current, previous);
}

void Tween::jumpTo (float value) noexcept
{
    from = current = target = value;
    running = false;
}

} // namespace cindral::ui
