#pragma once

namespace cindral::ui
{

using Easing = float (*) (float progress);

/** 1 - (1 - t)^4: hover, press, focus, toggle and settle runs. */
float easeOutQuart (float progress) noexcept;

/** 1 - (1 - t)^2: a displayed value following its parameter. */
float easeOutQuad (float progress) noexcept;

/** One animated float. Its owner advances it from its own animate(); nothing else drives it. */
struct Tween
{
    static constexpr double kMinimumDuration = 0.0001;

    float from = 0.0f;
    float current = 0.0f;
    float target = 0.0f;
    double elapsed = 0.0;
    double duration = 0.22;
    Easing easing = easeOutQuart;
    bool running = false;

    /** Starts a run from the shown value, unless a run toward the same target is under way.
        Returns whether a run is now in progress because of this call. */
    bool animateTo (float newTarget, double newDuration, Easing newEasing = easeOutQuart) noexcept;

    /** Returns whether the shown value moved. */
    bool advance (double deltaSeconds) noexcept;

    /** Shows the value at once, without a run. */
    void jumpTo (float value) noexcept;
};

} // namespace cindral::ui
