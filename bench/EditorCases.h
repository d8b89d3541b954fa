#pragma once

namespace cindral::bench
{

/** The whole editor as a host shows it: opening it (construction and first paint) and the
    steady cost of the open editor, tick and paint, while the engine plays. */
void registerEditorBenchmarks();

/** Counters the editor cases report, read by the budget summary. */
inline constexpr const char* kTicksPerSecondCounter = "ticks/s";
inline constexpr const char* kRepaintedPixelsCounter = "px/tick";
inline constexpr const char* kRepaintedShareCounter = "%window";

} // namespace cindral::bench
