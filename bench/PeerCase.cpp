/*
 * Runs an installed LV2 plug-in as a benchmark case through lilv. The constructor finds it by URI,
 * instantiates it, connects every port to memory the case owns and activates it; each round then
 * refills the input, resets the event ports and runs one block. The port addresses are handed over
 * once, so the buffers behind them must not move or be resized while the instance lives.
 */
#include "PeerCase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace cindral::bench
{

namespace
{
    constexpr const char* kCalfSaturatorUri = "http://calf.sourceforge.net/plugins/Saturator";

    // Makes a C release function part of the deleter's type, so the smart pointers below need no
    // stored function pointer.
    template <typename Object, void (*release) (Object*)>
    struct Releaser
    {
        void operator() (Object* object) const noexcept { release (object); }
    };

    using World = std::unique_ptr<LilvWorld, Releaser<LilvWorld, lilv_world_free>>;
    using Node = std::unique_ptr<LilvNode, Releaser<LilvNode, lilv_node_free>>;
    using Instance = std::unique_ptr<LilvInstance, Releaser<LilvInstance, lilv_instance_free>>;

    /** An atom sequence port's buffer: an empty sequence going in, the room to write one coming out. */
    struct EventPort
    {
        // Needed before every run, since a plug-in replaces an output's size with that of what it
        // wrote. An input's size covers the sequence body alone, 8 bytes, which means no events.
        // An output's size states its capacity instead: the body and the room after it, 8 + 4096 =
        // 4104 bytes.
        void prepareForRun() noexcept
        {
            sequence.atom.type = 0;
            sequence.atom.size = isInput ? (uint32_t) sizeof (LV2_Atom_Sequence_Body)
                                         : (uint32_t) (sizeof (EventPort) - offsetof (EventPort, sequence.body));
        }

        bool isInput = true;
        LV2_Atom_Sequence sequence {};
        // Must stay right behind the sequence, because events are written on from the end of its
        // body.
        std::array<std::byte, 4096> room {};
    };

    class Lv2PeerCase : public EngineCase
    {
    public:
        explicit Lv2PeerCase (const char* uri) : world (lilv_world_new())
        {
            // Discovers the installed bundles; the lookup by URI finds nothing until this has run.
            lilv_world_load_all (world.get());
            const Node uriNode (lilv_new_uri (world.get(), uri));
            const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uriNode.get());
            // A throw from here on skips the destructor, so deactivate is never called without an
            // instance, while the members still release what was made.
            if (plugin == nullptr)
                throw std::runtime_error (std::string ("the peer ") + uri
                                          + " is not installed (Debian package calf-plugins; tools/setup-tests.sh installs it)");

            instance.reset (lilv_plugin_instantiate (plugin, kSampleRate, nullptr));
            if (instance == nullptr)
                throw std::runtime_error (std::string ("the peer ") + uri + " did not instantiate");

            // Every port needs its address before the first run.
            connectPorts (*plugin);
            lilv_instance_activate (instance.get());
        }

        ~Lv2PeerCase() override { lilv_instance_deactivate (instance.get()); }

        int framesPerRound() const noexcept override { return kBlockSize; }

        void runRound() noexcept override
        {
            material.nextBlock (buffer, 1.0f);
            for (auto& port : eventPorts)
                port.prepareForRun();
            lilv_instance_run (instance.get(), (uint32_t) kBlockSize);
        }

    private:
        /** Audio inputs read the material's channels and outputs write a scratch buffer; control
            inputs stand at their defaults and control outputs (meters) go to scratch values;
            event ports get empty sequences in and room out. */
        void connectPorts (const LilvPlugin& plugin)
        {
            const Node audio (lilv_new_uri (world.get(), LILV_URI_AUDIO_PORT));
            const Node atom (lilv_new_uri (world.get(), LV2_ATOM__AtomPort));
            const Node input (lilv_new_uri (world.get(), LILV_URI_INPUT_PORT));
            const auto numPorts = lilv_plugin_get_num_ports (&plugin);
            // Sized in full before any address is taken: growing the vector later would leave the
            // plug-in with dangling pointers.
            eventPorts.resize ((size_t) lilv_plugin_get_num_ports_of_class (&plugin, atom.get(), nullptr));

            // One slot per port index, so a port's index finds its value directly; the slots of
            // audio and event ports go unused.
            controls.resize (numPorts, 0.0f);
            std::vector<float> defaults (numPorts, 0.0f);
            lilv_plugin_get_port_ranges_float (&plugin, nullptr, nullptr, defaults.data());

            int audioInputs = 0, audioOutputs = 0;
            size_t events = 0;
            for (uint32_t index = 0; index < numPorts; ++index)
            {
                const auto* port = lilv_plugin_get_port_by_index (&plugin, index);
                const auto isInput = lilv_port_is_a (&plugin, port, input.get());
                // Stands for control ports in both directions; audio and event ports replace it
                // below.
                void* location = &controls[index];

                if (lilv_port_is_a (&plugin, port, audio.get()))
                {
                    auto& count = isInput ? audioInputs : audioOutputs;
                    auto& target = isInput ? buffer : output;
                    // Ports beyond the last channel share it: with two channels, a third audio
                    // input reads channel 1 again.
                    location = target.getWritePointer (juce::jmin (count++, kNumChannels - 1));
                }
                else if (lilv_port_is_a (&plugin, port, atom.get()))
                {
                    auto& eventPort = eventPorts[events++];
                    // Set before prepareForRun, which chooses the size by direction.
                    eventPort.isInput = isInput;
                    eventPort.prepareForRun();
                    location = &eventPort.sequence;
                }
                else if (isInput && ! std::isnan (defaults[index]))
                {
                    // lilv reports a missing default as NaN; such an input keeps the 0 it was
                    // given above.
                    controls[index] = defaults[index];
                }

                lilv_instance_connect_port (instance.get(), index, location);
            }
        }

        // Members are destroyed in reverse order, so the instance is freed before the world it
        // came from.
        World world;
        Instance instance;
        std::vector<float> controls;
        std::vector<EventPort> eventPorts;
        Material material;
        juce::AudioBuffer<float> buffer { kNumChannels, kBlockSize }, output { kNumChannels, kBlockSize };
    };
}

std::unique_ptr<EngineCase> makeCalfSaturatorCase()
{
    return std::make_unique<Lv2PeerCase> (kCalfSaturatorUri);
}

} // namespace cindral::bench
