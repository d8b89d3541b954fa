#pragma once

#include "engine/SignalChain.h"
#include "plugin/Parameters.h"
#include "plugin/SessionState.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace cindral
{

/** The object a host creates for each instance: parameters, engine, presets, compare slots and
    the session state. It never refers to the editor. */
class CindralProcessor : public juce::AudioProcessor,
                         private juce::Timer
{
public:
    CindralProcessor();
    ~CindralProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** A VST3 host that switches processing off and on again gets here with no new prepare:
        every stage returns to the state of a freshly prepared instance. Allocates nothing and
        leaves the parameters alone. */
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** A host's bypass (the VST3 Bypass, the LV2 "enabled" port): the input delayed by the
        reported latency, faded in and out so switching makes no click. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;

    /** The factory program the patch is, as it was loaded; -1 once it is edited or replaced, so
        that a host picking any program, the one the patch came from included, loads it. For a
        moment after construction or a restored session: the program the session holds, which
        is what JUCE's VST3 wrapper then reads to tell the host. */
    int getCurrentProgram() override;

    /** Loads the factory preset, every time the index is a program's. */
    void setCurrentProgram (int index) override;

    /** The program the host picked last, which a saved session records. */
    int getStoredProgram() const noexcept { return currentProgram; }
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Takes over a session read by SessionState::readFrom, as setStateInformation does once it
        has read one; the session's trees become the processor's own. */
    void restoreSession (SessionState session);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Hands the engine's latency to the host. Off the message thread it only records the
        value, which the message thread's latency poll passes on: posting a message from the
        audio thread would lock and allocate in JUCE's message queue. The poll passes on the
        latest value, so a factor changed and changed back between two polls leaves the host
        with the latency in use. */
    void reportLatency (int samples);

    /** The current parameter tree with the preset name, index and dirty flag attached. */
    juce::ValueTree captureSnapshot();
    void restorePresetInfo (const juce::ValueTree& snapshot);

    /** Compare slots A (0) and B (1); message thread only. */
    void selectSlot (int slot);
    void resetSlot (int slot);
    void copySlotToOther();
    int getActiveSlot() const noexcept { return activeSlot; }

    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }
    juce::UndoManager& getUndoManager() noexcept                 { return undoManager; }
    PresetManager& getPresetManager() noexcept                   { return presetManager; }
    const std::array<std::atomic<float>*, kNumParameters>& getParameterCache() const noexcept { return parameterCache; }
    VisualState& getVisualState() noexcept                       { return engine.getVisualState(); }
    SpectrumAnalyser& getInputAnalyser() noexcept                { return engine.getInputAnalyser(); }
    SpectrumAnalyser& getOutputAnalyser() noexcept               { return engine.getOutputAnalyser(); }

    /** The oversampling of offline renders (a bounce or an export): kRenderSameAsQuality, or an
        oversampler choice of the engine (2x, 4x, 8x, 8x linear phase). A session setting, not a
        parameter: hosts do not automate it, and presets, randomize and the compare slots leave
        it alone. It applies from the next prepare for offline processing on. */
    static constexpr int kRenderSameAsQuality = SignalChain::kFollowQuality;
    static constexpr int kRenderLinearPhase8x = SignalChain::kLinearPhase8x;
    int getRenderQuality() const noexcept { return renderQuality.load (std::memory_order_relaxed); }
    void setRenderQuality (int choice);

    /** Has every parameter's value reported to an LV2 host again, from the message thread's next
        poll on: for a host that asked for them all. Any thread; takes no lock. */
    void requestValueAnnouncement() noexcept { valuesToAnnounce = true; }

    /** The instance this thread constructed last (and that still lives): how a plug-in format's
        entry point finds the processor its wrapper has just made. */
    static CindralProcessor* constructedLastOnThisThread() noexcept;

    /** Number of live instances in this process. */
    static int getInstanceCount() noexcept;

    float editorScale = 0.0f;
    bool simpleMode = false;

private:
    void timerCallback() override;
    void applyPendingLatency();
    void announceValuesToLv2Host();
    void reportCurrentValuesToVst3Host() noexcept;
    /** Tells every listener, the plug-in wrapper's among them, each value again. */
    void resendEveryValue();
    BlockParameters readParameters() const noexcept;
    void processEngine (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;
    void replaceParameterTree (const juce::ValueTree& tree);

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    std::array<std::atomic<float>*, kNumParameters> parameterCache {};
    PresetManager presetManager;
    SignalChain engine;
    std::atomic<int> renderQuality { kRenderSameAsQuality };
    std::atomic<bool> valuesToAnnounce { true };
    std::atomic<bool> valuesToReportToVst3Host { false };
    std::atomic<int> pendingLatency { 0 };
    std::atomic<int> reportedLatency { -1 };
    const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();
    std::array<juce::ValueTree, 2> compareSlots;
    int activeSlot = 0;
    int currentProgram = 0;
    std::atomic<juce::uint32> sessionArrivedAtMs { juce::Time::getMillisecondCounter() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CindralProcessor)
};

} // namespace cindral
