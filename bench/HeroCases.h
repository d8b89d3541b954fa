#pragma once

namespace cindral::bench
{

/** One paint of the mascot panel at the editor's default scale and at 2 (where the sharper
    sprite sheet is used), cold and hot. */
void registerHeroBenchmarks();

} // namespace cindral::bench
