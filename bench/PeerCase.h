#pragma once

#include "EngineCases.h"

namespace cindral::bench
{

/** Calf Saturator (Debian's calf-plugins), an LV2 saturator with its own 2x oversampling, at
    its default settings, hosted through lilv as an LV2 host runs it: the peer the default
    patch is measured against. Throws std::runtime_error saying what is missing when the
    plug-in is not installed. */
std::unique_ptr<EngineCase> makeCalfSaturatorCase();

} // namespace cindral::bench
