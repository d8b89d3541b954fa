#pragma once

#include <atomic>
#include <initializer_list>

namespace cindral
{

/** Values the audio thread publishes once per block for the editor. Every field is an
    independent atomic: a reader may see fields of two consecutive blocks, never a torn one. */
struct VisualState
{
    std::atomic<float> zovazAmount { 0.0f };
    std::atomic<float> freqHz { 1000.0f };
    std::atomic<float> boostDb { 0.0f };
    std::atomic<float> gainReductionDb { 0.0f };
    std::atomic<float> inputRms { 0.0f };
    std::atomic<float> outputRms { 0.0f };
    std::atomic<float> lfoPhase { 0.0f };
    std::atomic<float> lfoPan { 0.0f };
    std::atomic<float> autoGainDb { 0.0f };
    std::atomic<float> correlation { 1.0f };
    std::atomic<bool> hasSignal { false };

    void reset() noexcept
    {
        for (auto* field : { &zovazAmount, &boostDb, &gainReductionDb, &inputRms, &outputRms,
                             &lfoPhase, &lfoPan, &autoGainDb })
            field->store (0.0f, std::memory_order_relaxed);

        freqHz.store (1000.0f, std::memory_order_relaxed);
        correlation.store (1.0f, std::memory_order_relaxed);
        hasSignal.store (false, std::memory_order_relaxed);
    }
};

static_assert (std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

} // namespace cindral
