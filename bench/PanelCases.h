#pragma once

namespace cindral::bench
{

/** Editor workloads timed per animation frame: the spectrum panel's tick and paint. */
void registerPanelBenchmarks();

} // namespace cindral::bench
