// The LV2 entry point: JUCE's own descriptor, with its run wrapped for two things JUCE 7.0.5's
// wrapper leaves out. A host's request for every parameter's value (patch:Get, which jalv sends
// as its UI starts) is answered: the processor reports them all on its next poll. And the whole
// run holds off thread cancelling, so a JACK host closing its client mid-run never unwinds
// through the wrapper's noexcept frames. The handles stay JUCE's, so its state interface and
// the UI's instance access see what they expect.
//
// Built into the LV2 format only; its build renames JUCE's lv2_descriptor to the name below.

#include "plugin/CindralProcessor.h"
#include "plugin/ThreadCancel.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wcast-align", "-Wsign-conversion", "-Wzero-as-null-pointer-constant")
#include "lv2/atom/atom.h"
#include "lv2/atom/util.h"
#include "lv2/core/lv2.h"
#include "lv2/patch/patch.h"
#include "lv2/urid/urid.h"
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <array>
#include <atomic>
#include <cstring>

// The LV2 header declared JUCE's entry point under the build's new name; the real name is ours.
#undef lv2_descriptor
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index);

namespace cindral
{
namespace
{
    /** What the run needs to know of an instance. Found by the run without a lock: entries are
        claimed and published by instantiate and let go by cleanup, on the host's other threads. */
    struct Instance
    {
        std::atomic<LV2_Handle> handle { nullptr };
        CindralProcessor* processor = nullptr;
        uint32_t controlPort = 0;
        LV2_URID objectType = 0, blankType = 0, patchGet = 0;
        std::atomic<const LV2_Atom_Sequence*> control { nullptr };
    };

    // More instances than this in one process still run; they just leave patch:Get unanswered.
    constexpr size_t kMostInstances = 256;
    std::array<Instance, kMostInstances> instances;
    std::atomic<bool> claiming { false };

    const LV2_Descriptor& juceDescriptor()
    {
        return *cindral_juce_lv2_descriptor (0);
    }

    Instance* find (LV2_Handle handle) noexcept
    {
        for (auto& instance : instances)
            if (instance.handle.load (std::memory_order_acquire) == handle)
                return &instance;
        return nullptr;
    }

    const LV2_URID_Map* uridMap (const LV2_Feature* const* features) noexcept
    {
        for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
            if (std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
                return static_cast<const LV2_URID_Map*> ((*feature)->data);
        return nullptr;
    }

    void remember (LV2_Handle handle, CindralProcessor& processor, const LV2_URID_Map& map)
    {
        // Instantiation is rare and never on the audio thread; one at a time claims an entry.
        while (claiming.exchange (true, std::memory_order_acquire)) {}

        if (auto* free = find (nullptr))
        {
            free->processor = &processor;
            // JUCE numbers the ports: audio inputs, audio outputs, then the control input.
            free->controlPort = (uint32_t) (processor.getTotalNumInputChannels() + processor.getTotalNumOutputChannels());
            free->objectType = map.map (map.handle, LV2_ATOM__Object);
            free->blankType = map.map (map.handle, LV2_ATOM__Blank);
            free->patchGet = map.map (map.handle, LV2_PATCH__Get);
            free->control.store (nullptr, std::memory_order_relaxed);
            free->handle.store (handle, std::memory_order_release);
        }

        claiming.store (false, std::memory_order_release);
    }

    bool asksForEveryValue (const Instance& instance) noexcept
    {
        const auto* sequence = instance.control.load (std::memory_order_relaxed);
        if (sequence == nullptr)
            return false;

        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wcast-align", "-Wsign-conversion", "-Wold-style-cast", "-Wcast-qual")
        LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
        {
            const auto type = event->body.type;
            if ((type == instance.objectType || type == instance.blankType)
                && reinterpret_cast<const LV2_Atom_Object*> (&event->body)->body.otype == instance.patchGet)
                return true;
        }
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        return false;
    }

    LV2_Handle instantiate (const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath,
                            const LV2_Feature* const* features)
    {
        auto* handle = juceDescriptor().instantiate (descriptor, sampleRate, bundlePath, features);
        auto* processor = CindralProcessor::constructedLastOnThisThread();
        const auto* map = uridMap (features);

        if (handle != nullptr && processor != nullptr && map != nullptr)
            remember (handle, *processor, *map);

        return handle;
    }

    void connectPort (LV2_Handle handle, uint32_t port, void* data)
    {
        if (auto* instance = find (handle); instance != nullptr && port == instance->controlPort)
            instance->control.store (static_cast<const LV2_Atom_Sequence*> (data), std::memory_order_relaxed);

        juceDescriptor().connect_port (handle, port, data);
    }

    void run (LV2_Handle handle, uint32_t sampleCount)
    {
        if (auto* instance = find (handle); instance != nullptr && asksForEveryValue (*instance))
            instance->processor->requestValueAnnouncement();

        const auto cancelState = holdOffThreadCancel();
        juceDescriptor().run (handle, sampleCount);
        allowThreadCancel (cancelState);
    }

    void cleanup (LV2_Handle handle)
    {
        if (auto* instance = find (handle))
            instance->handle.store (nullptr, std::memory_order_release);

        juceDescriptor().cleanup (handle);
    }
}
} // namespace cindral

const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor descriptor = []
    {
        auto wrapped = cindral::juceDescriptor();
        wrapped.instantiate = cindral::instantiate;
        wrapped.connect_port = cindral::connectPort;
        wrapped.run = cindral::run;
        wrapped.cleanup = cindral::cleanup;
        return wrapped;
    }();

    return &descriptor;
}
