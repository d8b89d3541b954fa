#include "EngineCases.h"
#include "PeerCase.h"

#include "plugin/CindralProcessor.h"

#include <functional>

namespace cindral::bench
{

namespace
{
    constexpr float kLoudGain = 3.0f;
    constexpr int kSilenceBlocksPerRound = 16;
    constexpr int kBlocksPerSecond = (int) (kSampleRate / kBlockSize);
    // Three seconds of zeros: longer than the chain rings on after its input stops.
    constexpr int kTailBlocks = 3 * kBlocksPerSecond;

    constexpr int kTwoTimes = 0, kFourTimes = 1, kEightTimes = 2;
    constexpr int kPlaying = -2; // prepared to play live, not for a bounce

    struct Setting
    {
        const char* id;
        float value;
    };

    using Patch = std::vector<Setting>;

    const Patch kDefaultPatch {};
    const Patch kHotPatch { { "zovaz", 100.0f }, { "snap", 100.0f } };
    const Patch kEverythingPatch {
        { "pitch", 7.0f }, { "scatterOn", 1.0f },
        { "lfoFreqOn", 1.0f }, { "lfoVolOn", 1.0f }, { "lfoPanOn", 1.0f }, { "lfoZovazOn", 1.0f },
        { "width", 150.0f }, { "bassMono", 120.0f }, { "lowcutFreq", 30.0f }
    };

    /** A processor as a host drives it: parameters set through the host interface, then
        prepareToPlay and one processBlock per block, with no play head. Given a render quality,
        it is prepared for a bounce (the host's offline flag set). */
    class ProcessorCase : public EngineCase
    {
    public:
        ProcessorCase (const Patch& patch, int oversamplingIndex, int bounceRenderQuality = kPlaying)
        {
            for (const auto& setting : patch)
                setPlainValue (setting.id, setting.value);
            setPlainValue ("oversample", (float) oversamplingIndex);
            if (bounceRenderQuality != kPlaying)
            {
                processor.setRenderQuality (bounceRenderQuality);
                processor.setNonRealtime (true);
            }
            processor.prepareToPlay (kSampleRate, kBlockSize);
        }

        int framesPerRound() const noexcept override { return kBlockSize; }

        void runRound() noexcept override
        {
            material.nextBlock (buffer, 1.0f);
            processor.processBlock (buffer, midi);
        }

    protected:
        void playLoudBlock() noexcept
        {
            material.nextBlock (buffer, kLoudGain);
            processor.processBlock (buffer, midi);
        }

        void playSilentBlock() noexcept
        {
            // Zeros written as a host writes them: the buffer is not flagged as cleared.
            for (int ch = 0; ch < kNumChannels; ++ch)
                juce::FloatVectorOperations::clear (buffer.getWritePointer (ch), kBlockSize);
            processor.processBlock (buffer, midi);
        }

    private:
        void setPlainValue (const char* id, float value)
        {
            auto* parameter = processor.getParameters().getParameter (id);
            jassert (parameter != nullptr);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        CindralProcessor processor;
        Material material;
        juce::AudioBuffer<float> buffer { kNumChannels, kBlockSize };
        juce::MidiBuffer midi;
    };

    /** The default patch fed silence right after loud material: the tails of every filter,
        follower and oversampler decay during the measured blocks. */
    class SilenceCase : public ProcessorCase
    {
    public:
        SilenceCase() : ProcessorCase (kDefaultPatch, kFourTimes) {}

        int framesPerRound() const noexcept override { return kSilenceBlocksPerRound * kBlockSize; }
        bool setsUpRounds() const noexcept override { return true; }

        void setUpRound() noexcept override
        {
            for (int i = 0; i < kSilenceBlocksPerRound; ++i)
                playLoudBlock();
        }

        void runRound() noexcept override
        {
            for (int i = 0; i < kSilenceBlocksPerRound; ++i)
                playSilentBlock();
        }
    };

    /** A track gone quiet: loud material once, then exact zeros for longer than any tail (the
        warm-up plays them too), and the measured blocks are zeros as well. */
    class SustainedSilenceCase : public ProcessorCase
    {
    public:
        SustainedSilenceCase (const Patch& patch, int oversamplingIndex) : ProcessorCase (patch, oversamplingIndex)
        {
            for (int i = 0; i < kBlocksPerSecond; ++i)
                playLoudBlock();
            for (int i = 0; i < kTailBlocks; ++i)
                playSilentBlock();
        }

        void runRound() noexcept override { playSilentBlock(); }
    };

    /** The first loud block after a long silence: what waking up costs. */
    class WakeCase : public ProcessorCase
    {
    public:
        WakeCase() : ProcessorCase (kDefaultPatch, kFourTimes) {}

        bool setsUpRounds() const noexcept override { return true; }

        void setUpRound() noexcept override
        {
            for (int i = 0; i < kTailBlocks; ++i)
                playSilentBlock();
        }

        void runRound() noexcept override { playLoudBlock(); }
    };

    /** A track that plays a second and rests a second, over and over. */
    class AlternatingCase : public ProcessorCase
    {
    public:
        AlternatingCase() : ProcessorCase (kDefaultPatch, kFourTimes) {}

        int framesPerRound() const noexcept override { return 2 * kBlocksPerSecond * kBlockSize; }

        void runRound() noexcept override
        {
            for (int i = 0; i < kBlocksPerSecond; ++i)
                playLoudBlock();
            for (int i = 0; i < kBlocksPerSecond; ++i)
                playSilentBlock();
        }
    };

    /** What the design cannot avoid at a factor: the oversampler up and down and one tanh per
        oversampled sample per channel, under the same flush-to-zero mode as the processor. */
    class FloorCase : public EngineCase
    {
    public:
        explicit FloorCase (int oversamplingIndex)
            : oversampler ((size_t) kNumChannels, (size_t) oversamplingIndex + 1,
                           juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true)
        {
            oversampler.initProcessing ((size_t) kBlockSize);
        }

        int framesPerRound() const noexcept override { return kBlockSize; }

        void runRound() noexcept override
        {
            juce::ScopedNoDenormals noDenormals;
            material.nextBlock (buffer, 1.0f);

            juce::dsp::AudioBlock<float> block (buffer);
            auto upsampled = oversampler.processSamplesUp (block);
            for (size_t ch = 0; ch < upsampled.getNumChannels(); ++ch)
            {
                auto* samples = upsampled.getChannelPointer (ch);
                for (size_t i = 0; i < upsampled.getNumSamples(); ++i)
                    samples[i] = std::tanh (samples[i]);
            }
            oversampler.processSamplesDown (block);
        }

    private:
        juce::dsp::Oversampling<float> oversampler;
        Material material;
        juce::AudioBuffer<float> buffer { kNumChannels, kBlockSize };
    };

    struct CaseSpec
    {
        std::string name;
        std::function<std::unique_ptr<EngineCase>()> make;
    };

    template <typename Case, typename... Args>
    std::function<std::unique_ptr<EngineCase>()> maker (Args... args)
    {
        return [=] { return std::make_unique<Case> (args...); };
    }

    const std::vector<CaseSpec>& caseSpecs()
    {
        static const std::vector<CaseSpec> specs {
            { "floor/2x",      maker<FloorCase> (kTwoTimes) },
            { "floor/4x",      maker<FloorCase> (kFourTimes) },
            { "floor/8x",      maker<FloorCase> (kEightTimes) },
            { "default/2x",    maker<ProcessorCase> (kDefaultPatch, kTwoTimes) },
            { "default/4x",    maker<ProcessorCase> (kDefaultPatch, kFourTimes) },
            { "default/8x",    maker<ProcessorCase> (kDefaultPatch, kEightTimes) },
            { "hot/8x",        maker<ProcessorCase> (kHotPatch, kEightTimes) },
            { "everything/8x", maker<ProcessorCase> (kEverythingPatch, kEightTimes) },
            { "silence/4x",    maker<SilenceCase>() },
            { "asleep/default/2x",    maker<SustainedSilenceCase> (kDefaultPatch, kTwoTimes) },
            { "asleep/default/4x",    maker<SustainedSilenceCase> (kDefaultPatch, kFourTimes) },
            { "asleep/default/8x",    maker<SustainedSilenceCase> (kDefaultPatch, kEightTimes) },
            { "asleep/everything/8x", maker<SustainedSilenceCase> (kEverythingPatch, kEightTimes) },
            { "wake/4x",              maker<WakeCase>() },
            { "alternating/4x",       maker<AlternatingCase>() },
            { "bounce/8x",        maker<ProcessorCase> (kDefaultPatch, kFourTimes, kEightTimes) },
            { "bounce/8x-linear", maker<ProcessorCase> (kDefaultPatch, kFourTimes, CindralProcessor::kRenderLinearPhase8x) },
            { "peer/calf-saturator", makeCalfSaturatorCase },
        };
        return specs;
    }
}

// A whole number of blocks, so a block never wraps around the end of the material.
constexpr int kMaterialBlocks = 188;

Material::Material() : samples (kNumChannels, kMaterialBlocks * kBlockSize)
{
    juce::Random random (1);
    for (int ch = 0; ch < kNumChannels; ++ch)
    {
        auto* data = samples.getWritePointer (ch);
        for (int i = 0; i < samples.getNumSamples(); ++i)
        {
            const auto t = (double) i / kSampleRate;
            data[i] = (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * t + ch)
                               + 0.15 * std::sin (juce::MathConstants<double>::twoPi * 1375.0 * t))
                    + 0.05f * (random.nextFloat() * 2.0f - 1.0f);
        }
    }
}

void Material::nextBlock (juce::AudioBuffer<float>& destination, float gain) noexcept
{
    for (int ch = 0; ch < kNumChannels; ++ch)
        juce::FloatVectorOperations::copyWithMultiply (destination.getWritePointer (ch),
                                                       samples.getReadPointer (ch, position), gain, kBlockSize);
    position = (position + kBlockSize) % samples.getNumSamples();
}

void EngineCase::warmUp (double seconds) noexcept
{
    for (auto frames = 0.0; frames < seconds * kSampleRate; frames += framesPerRound())
    {
        setUpRound();
        runRound();
    }
}

const std::vector<std::string>& engineCaseNames()
{
    static const auto names = []
    {
        std::vector<std::string> result;
        for (const auto& entry : caseSpecs())
            result.push_back (entry.name);
        return result;
    }();
    return names;
}

std::unique_ptr<EngineCase> makeEngineCase (const std::string& name)
{
    for (const auto& entry : caseSpecs())
        if (entry.name == name)
            return entry.make();
    return nullptr;
}

} // namespace cindral::bench
