#include "engine/SpectrumAnalyser.h"

namespace cindral
{

void SpectrumAnalyser::prepare (double) {}
void SpectrumAnalyser::clear() {}
void SpectrumAnalyser::push (const float* const*, int, int) noexcept {}
bool SpectrumAnalyser::pull() { return false; }

} // namespace cindral
