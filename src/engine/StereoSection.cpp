#include "engine/StereoSection.h"

namespace cindral
{

void StereoSection::setCoefficients (const juce::dsp::IIR::Coefficients<float>& coefficients) noexcept
{
    jassert (coefficients.getFilterOrder() == 2);
    const auto* raw = coefficients.getRawCoefficients();
    setNormalised (raw[0], raw[1], raw[2], raw[3], raw[4]);
}

void StereoSection::setCoefficients (const std::array<float, 6>& design) noexcept
{
    const auto a0 = design[3];
    const auto a0Inverse = a0 != 0.0f ? 1.0f / a0 : 0.0f;
    setNormalised (design[0] * a0Inverse, design[1] * a0Inverse, design[2] * a0Inverse,
                   design[4] * a0Inverse, design[5] * a0Inverse);
}

void StereoSection::setNormalised (float newB0, float newB1, float newB2, float newA1, float newA2) noexcept
{
    b0 = Lanes::expand (newB0);
    b1 = Lanes::expand (newB1);
    b2 = Lanes::expand (newB2);
    a1 = Lanes::expand (newA1);
    a2 = Lanes::expand (newA2);
}

void StereoSection::reset() noexcept
{
    state1 = Lanes::expand (0.0f);
    state2 = Lanes::expand (0.0f);
}

void StereoSection::process (float* left, float* right, size_t numSamples) noexcept
{
    auto section = *this;
    for (size_t i = 0; i < numSamples; ++i)
        store (section.step (load (left, right, i)), left, right, i);

    section.snapToZero();
    *this = section;
}

void StereoSection::snapToZero() noexcept
{
    // JUCE's test, lane by lane: a value is kept only if it lies outside +-1e-8 (so NaN goes too).
    const auto above = Lanes::expand (1.0e-8f), below = Lanes::expand (-1.0e-8f);
    for (auto* state : { &state1, &state2 })
        *state = *state & (Lanes::lessThan (*state, below) | Lanes::greaterThan (*state, above));
}

StereoSection StereoSection::joinedWith (const StereoSection& upper) const noexcept
{
    auto joined = *this;
    for (auto [joinedState, upperState] : { std::pair { &joined.state1, &upper.state1 }, std::pair { &joined.state2, &upper.state2 } })
    {
        joinedState->set (2, upperState->get (0));
        joinedState->set (3, upperState->get (1));
    }
    return joined;
}

void StereoSection::splitInto (StereoSection& lower, StereoSection& upper) const noexcept
{
    for (auto [joinedState, lowerState, upperState] : { std::tuple { &state1, &lower.state1, &upper.state1 },
                                                        std::tuple { &state2, &lower.state2, &upper.state2 } })
    {
        lowerState->set (0, joinedState->get (0));
        lowerState->set (1, joinedState->get (1));
        upperState->set (0, joinedState->get (2));
        upperState->set (1, joinedState->get (3));
    }
}

} // namespace cindral
