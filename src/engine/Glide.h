#pragma once

namespace cindral
{

/** A per-block value on its way through one block: it stands at `start` at the block's first
    sample and arrives at `end` one block later, where the next block's glide sets out. Values
    handed over once per block glide like this, so a block boundary is no step. A value that
    stands still is a glide whose ends are equal; a plain float converts to one. */
struct Glide
{
    Glide (float value) noexcept : start (value), end (value) {}
    Glide (float startValue, float endValue) noexcept : start (startValue), end (endValue) {}

    bool isSettled() const noexcept { return start == end; }

    /** The value at a position through the block, 0 at its first sample and 1 one block later;
        exactly `start` everywhere while settled. */
    float at (float position) const noexcept { return start + (end - start) * position; }

    float start, end;
};

} // namespace cindral
