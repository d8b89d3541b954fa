#include "plugin/CindralProcessor.h"

#include "plugin/SessionState.h"
#include "ui/design/DrawingHelpers.h"
#include "ui/resources/ResourceCache.h"
#include "ui/editor/CindralEditor.h"
#include "update/UpdateCheck.h"
#include "plugin/ThreadCancel.h"

namespace cindral
{

namespace
{
    std::atomic<int> liveInstances { 0 };

    constexpr int kLatencyPollIntervalMs = 50;

    // How long after construction or a restored session the host is taken to be still reading
    // the program it was given, rather than a user picking one.
    constexpr juce::uint32 kSessionHandoverMs = 200;

    const juce::Identifier kPresetNameProperty { "presetName" };
    const juce::Identifier kPresetIndexProperty { "presetIndex" };
    const juce::Identifier kPresetDirtyProperty { "presetDirty" };

    constexpr bool isSlotIndex (int slot) noexcept
    {
        return slot == 0 || slot == 1;
    }
    thread_local CindralProcessor* lastConstructedHere = nullptr;
}

CindralProcessor::CindralProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, &undoManager, "CINDRAL", createParameterLayout()),
      presetManager (parameters)
{
    presetManager.refreshUserPresets();
    presetManager.setCurrentPreset (0, "Init");

    ++liveInstances;

    for (size_t i = 0; i < parameterCache.size(); ++i)
        parameterCache[i] = parameters.getRawParameterValue (kParamSpecs[i].id);

    UpdateCheck::getInstance().start();

    // An unused slot holds the default patch, named as such.
    for (auto& slot : compareSlots)
        slot = captureSnapshot();

    startTimer (kLatencyPollIntervalMs);
    lastConstructedHere = this;
}

CindralProcessor::~CindralProcessor()
{
    if (lastConstructedHere == this)
        lastConstructedHere = nullptr;

    stopTimer();

    // The last instance ends the update check's period, so a later instance asks again, and
    // lets go of the editors' decoded images and text layouts (typefaces stay for the next one).
    if (--liveInstances == 0)
    {
        UpdateCheck::getInstance().stop();
        ui::ResourceCache::getInstance().clearImagesAndDocuments();
        ui::clearLabelCache();
    }
}

CindralProcessor* CindralProcessor::constructedLastOnThisThread() noexcept
{
    return lastConstructedHere;
}

int CindralProcessor::getInstanceCount() noexcept
{
    return liveInstances.load();
}

const juce::String CindralProcessor::getName() const
{
    return "The Cindral";
}

BlockParameters CindralProcessor::readParameters() const noexcept
{
    return BlockParameters::read (parameterCache);
}

void CindralProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A host prepares for a bounce with its offline flag set (the VST3 process mode); the
    // latency reported below is then the render quality's, before the first block.
    engine.setFixedOversampling (isNonRealtime() ? getRenderQuality() : SignalChain::kFollowQuality);
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels(), readParameters());
    reportLatency (engine.getLatencySamples());
}

void CindralProcessor::setRenderQuality (int choice)
{
    const auto legal = juce::isPositiveAndNotGreaterThan (choice, kRenderLinearPhase8x) ? choice : kRenderSameAsQuality;
    if (renderQuality.exchange (legal) == legal)
        return;

    // Saved with the session, so the host's project now has something to save.
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

void CindralProcessor::releaseResources()
{
    reset();
}

void CindralProcessor::reset()
{
    engine.reset (readParameters());
}

void CindralProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto cancelState = holdOffThreadCancel();
    processEngine (buffer, false);
    allowThreadCancel (cancelState);
}

void CindralProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto cancelState = holdOffThreadCancel();
    processEngine (buffer, true);
    allowThreadCancel (cancelState);
}

void CindralProcessor::processEngine (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    reportCurrentValuesToVst3Host();

    const auto numChannels = juce::jmin (getTotalNumInputChannels(), getTotalNumOutputChannels(),
                                         buffer.getNumChannels());

    for (int ch = juce::jmax (0, numChannels); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    if (numChannels < 1 || buffer.getNumSamples() < 1)
        return;

    const auto position = getPlayHead() != nullptr ? getPlayHead()->getPosition()
                                                   : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    engine.setBypassed (bypassed);
    engine.process (buffer, numChannels, readParameters(), position);
    reportLatency (engine.getLatencySamples());
}

double CindralProcessor::getTailLengthSeconds() const { return 0.0; }
bool CindralProcessor::acceptsMidi() const            { return false; }
bool CindralProcessor::producesMidi() const           { return false; }
bool CindralProcessor::hasEditor() const              { return true; }

juce::AudioProcessorEditor* CindralProcessor::createEditor()
{
    return new CindralEditor (*this);
}

int CindralProcessor::getNumPrograms()
{
    return (int) PresetManager::getFactoryPresets().size();
}

int CindralProcessor::getCurrentProgram()
{
    // JUCE's VST3 wrapper loads a program the host picks only when its number differs from this
    // one. It also reads this as the instance is connected and as a session is handed over, to
    // give the host the program parameter's default and value: those must be a program's number,
    // and the session's, or the wrapper would load a program over the session. The host does
    // that within a few milliseconds; a user's pick comes later.
    if (juce::Time::getMillisecondCounter() - sessionArrivedAtMs.load() < kSessionHandoverMs)
        return currentProgram;

    return presetManager.getFactoryPresetPlaying();
}

void CindralProcessor::setCurrentProgram (int index)
{
    if ((size_t) index >= PresetManager::getFactoryPresets().size())
        return;

    currentProgram = index;
    presetManager.loadFactoryPreset (index);
    valuesToReportToVst3Host = true;
}

const juce::String CindralProcessor::getProgramName (int index)
{
    const auto& bank = PresetManager::getFactoryPresets();
    return (size_t) index < bank.size() ? bank[(size_t) index].name : juce::String();
}

void CindralProcessor::changeProgramName (int, const juce::String&) {}

void CindralProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    SessionState session;
    // With the active patch's name, index and mark, so the bar reads the same after reopening.
    session.parameterTree = captureSnapshot();
    session.editorScale = editorScale;
    session.simpleMode = simpleMode;
    session.activeSlot = activeSlot;
    session.program = currentProgram;
    session.renderQuality = getRenderQuality();
    session.compareSlots = compareSlots;
    session.writeTo (destData);
}

void CindralProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto session = SessionState::readFrom (data, sizeInBytes, parameters))
        restoreSession (std::move (*session));
}

void CindralProcessor::restoreSession (SessionState session)
{
    valuesToAnnounce = true;
    valuesToReportToVst3Host = true;
    sessionArrivedAtMs = juce::Time::getMillisecondCounter();
    if (session.parameterTree.isValid())
        replaceParameterTree (session.parameterTree);

    // A session saved without the patch's name (by an earlier version) leaves the name alone.
    if (session.parameterTree.hasProperty (kPresetNameProperty))
        restorePresetInfo (session.parameterTree);

    if (session.isBareParameterTree)
        return;

    editorScale = session.editorScale;
    simpleMode = session.simpleMode;
    activeSlot = session.activeSlot;
    currentProgram = session.program;
    renderQuality = session.renderQuality;

    for (size_t i = 0; i < compareSlots.size(); ++i)
        if (session.compareSlots[i].isValid())
            compareSlots[i] = session.compareSlots[i];
}

void CindralProcessor::replaceParameterTree (const juce::ValueTree& tree)
{
    // replaceState swaps the tree under its lock and clears the undo history, which would
    // otherwise step back into the previous state.
    parameters.replaceState (tree);

    reportStoredValuesToHost (parameters);
}

juce::ValueTree CindralProcessor::captureSnapshot()
{
    auto snapshot = parameters.copyState();
    snapshot.setProperty (kPresetNameProperty, presetManager.getCurrentName(), nullptr);
    snapshot.setProperty (kPresetIndexProperty, presetManager.getCurrentIndex(), nullptr);
    snapshot.setProperty (kPresetDirtyProperty, presetManager.isDirty(), nullptr);
    return snapshot;
}

void CindralProcessor::restorePresetInfo (const juce::ValueTree& snapshot)
{
    // A slot stored without its preset's name (by an earlier version, for a slot never used)
    // holds the default patch.
    if (! snapshot.hasProperty (kPresetNameProperty))
        return presetManager.setCurrentPreset (0, "Init");

    presetManager.setPresetInfo (static_cast<int> (snapshot.getProperty (kPresetIndexProperty, 0)),
                                 snapshot[kPresetNameProperty].toString(),
                                 static_cast<bool> (snapshot.getProperty (kPresetDirtyProperty, false)));
}

void CindralProcessor::selectSlot (int slot)
{
    if (! isSlotIndex (slot) || ! compareSlots[(size_t) slot].isValid())
        return;

    compareSlots[(size_t) activeSlot] = captureSnapshot();
    activeSlot = slot;

    const auto incoming = compareSlots[(size_t) slot].createCopy();
    replaceParameterTree (incoming);
    restorePresetInfo (incoming);
}

void CindralProcessor::resetSlot (int slot)
{
    if (! isSlotIndex (slot))
        return;

    if (slot != activeSlot)
        selectSlot (slot);

    // Its own undo step, so undo brings back the slot's values and name, and nothing else.
    presetManager.loadDefaults();
    compareSlots[(size_t) slot] = captureSnapshot();
}

void CindralProcessor::copySlotToOther()
{
    const auto snapshot = captureSnapshot();
    compareSlots[(size_t) activeSlot] = snapshot;
    compareSlots[(size_t) (1 - activeSlot)] = snapshot.createCopy();
}

bool CindralProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void CindralProcessor::reportLatency (int samples)
{
    pendingLatency.store (samples, std::memory_order_relaxed);

    // A thread id compare, because asking JUCE's message manager takes a lock.
    if (juce::Thread::getCurrentThreadId() == messageThread)
        applyPendingLatency();
}

void CindralProcessor::timerCallback()
{
    applyPendingLatency();
    announceValuesToLv2Host();
}

void CindralProcessor::announceValuesToLv2Host()
{
    // JUCE's LV2 wrapper reports a value to the host only when it changes, and leaves a host's
    // request for all of them (patch:Get) unanswered: a host drawing its own controls would
    // show defaults. Marking every value as changed has the wrapper report them all in its next
    // run. Only for LV2: in a VST3 host the same call reads as an edit.
    if (wrapperType == wrapperType_LV2 && valuesToAnnounce.exchange (false))
        resendEveryValue();
}

void CindralProcessor::reportCurrentValuesToVst3Host() noexcept
{
    // JUCE's VST3 wrapper keeps a value changed off its message thread until the end of the
    // next block and then reports it to the host, while what the host itself sets in between
    // (its own edits, or a session it hands back, during which the wrapper reports nothing)
    // leaves that value waiting. So a host that sets a program and then its own values (Ardour
    // on reopening a session, JUCE's host setting a program and then parameters) would be told
    // the program's values after its own, and take them back. Reported again from the block,
    // the values that play replace the ones waiting.
    if (wrapperType == wrapperType_VST3 && valuesToReportToVst3Host.exchange (false))
        resendEveryValue();
}

void CindralProcessor::resendEveryValue()
{
    for (auto* parameter : juce::AudioProcessor::getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void CindralProcessor::applyPendingLatency()
{
    const auto latency = pendingLatency.load (std::memory_order_relaxed);
    if (latency == reportedLatency.load (std::memory_order_relaxed))
        return;

    reportedLatency.store (latency, std::memory_order_relaxed);

    // Tells the host only when the value really changes.
    setLatencySamples (latency);
}

} // namespace cindral

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new cindral::CindralProcessor();
}
