/*
 * Holds the built-in presets as a constant bank, each entry giving a group, a name, a line of text
 * and a list of parameter and value pairs. factoryPresetBank is the way in: its first call has
 * buildBank assemble the whole list, and later calls hand out the same vector. Nothing is applied
 * to the processor here, and no value is checked against its parameter's range. Pairs name their
 * parameter by constant, so they follow the table when it is reordered together with those
 * constants.
 */
#include "presets/FactoryPresets.h"

#include "shared/ParameterTable.h"

namespace cindral
{

namespace
{
    // The braced list is copied entry by entry into the vector, a cost paid once because only the
    // static in factoryPresetBank calls this.
    std::vector<FactoryPreset> buildBank()
    {
        using namespace param;
        // Switches are stored as numbers like the rest; 1 is above the 0.5 from which
        // createParameter takes a Bool default as true.
        constexpr float on = 1.0f;

        // Values are in the parameter's own units, not the host's 0 to 1: freq is in hertz and
        // pitch in semitones, so -12 is an octave down and 7 a fifth up. pitchMode goes in by
        // number, so renumbering the modes would change these presets without a compile error. An
        // entry may leave parameters out: Medium Rare gives zovaz, freq and snap but no mix.
        // Entries that set pitch also give pitchBlend and pitchMode. Groups are not contiguous:
        // Bass turns up in three separate places.
        return {
            { "Start here", "Off", "He is fine. He is completely fine.",
              { { zovaz, 0 }, { mix, 100 } } },
            { "Start here", "Light Toast", "A warm glow.. nothing to worry about yet.",
              { { zovaz, 25 }, { freq, 2000 }, { lowcutFreq, 200 }, { mix, 100 } } },
            { "Start here", "Medium Rare", "Still smug, but starting to sweat.",
              { { zovaz, 45 }, { freq, 1200 }, { snap, 70 } } },
            { "Start here", "Well Done", "The sunglasses have come off.",
              { { zovaz, 70 }, { freq, 800 }, { lowcutFreq, 300 } } },
            { "Start here", "Burnt to a Crisp", "Golden. Rotating. Beyond negotiation.",
              { { zovaz, 95 }, { freq, 600 }, { lowcutFreq, 400 }, { snap, 85 } } },
            { "Motion", "Sweeping Fire", "The heat moves. He cannot.",
              { { zovaz, 60 }, { lfoFreqOn, on }, { lfoFreqDepth, 70 }, { lfoRate, 6 }, { lfoDiv, 0 } } },
            { "Motion", "Wobble Zovaz", "Someone is shaking the spit.",
              { { zovaz, 55 }, { lfoFreqOn, on }, { lfoFreqDepth, 85 }, { lfoRate, 7 }, { lfoDiv, 1 } } },
            { "Motion", "Ping Pong Burn", "He is being passed between two fires.",
              { { zovaz, 50 }, { lfoPanOn, on }, { lfoPanDepth, 100 }, { lfoRate, 6 }, { lfoDiv, 0 } } },
            { "Motion", "Chop Shop", "The flame has a rhythm section.",
              { { zovaz, 65 }, { lfoVolOn, on }, { lfoVolDepth, 90 }, { lfoRate, 7 }, { lfoShape, 4 } } },
            { "Bass", "Bass Cooker", "Low, slow, and entirely unfair.",
              { { zovaz, 80 }, { freq, 250 }, { lowcutFreq, 0 }, { snap, 90 }, { bassMono, 120 } } },
            { "Pitch and width", "Octave Under", "Something larger is standing behind him.",
              { { zovaz, 55 }, { freq, 700 }, { pitch, -12 }, { pitchBlend, 55 }, { pitchMode, 1 },
                { lowcutFreq, 0 }, { bassMono, 140 }, { snap, 75 } } },
            { "Damage", "Broken Machine", "The tape is going, and so is he.",
              { { zovaz, 68 }, { freq, 1400 }, { pitch, -5 }, { pitchBlend, 100 }, { pitchMode, 2 },
                { lowcutFreq, 180 }, { snap, 60 } } },
            { "Pitch and width", "Wide Load", "Twice the bird, same coop.",
              { { zovaz, 42 }, { freq, 2400 }, { width, 165 }, { bassMono, 130 }, { snap, 55 } } },
            { "Drums", "Kick Weight", "Bottom end with somewhere to stand.",
              { { zovaz, 38 }, { freq, 90 }, { resonance, 2.2f }, { snap, 82 }, { mix, 85 },
                { lowcutFreq, 0 }, { bassMono, 160 }, { width, 90 } } },
            { "Drums", "Snare Crack", "Puts the crack back on top of the body.",
              { { zovaz, 62 }, { freq, 2200 }, { resonance, 5.5f }, { snap, 90 }, { mix, 70 }, { lowcutFreq, 140 } } },
            { "Drums", "Bus Glue", "Barely there, and the whole mix leans on it.",
              { { zovaz, 18 }, { freq, 1200 }, { resonance, 1.2f }, { snap, 30 }, { mix, 45 },
                { lowcutFreq, 0 }, { width, 108 }, { bassMono, 110 } } },
            { "Voice and strings", "Vocal Grit", "Roughs the front of a vocal without eating the words.",
              { { zovaz, 44 }, { freq, 1800 }, { resonance, 3 }, { snap, 40 }, { mix, 55 }, { lowcutFreq, 160 } } },
            { "Bass", "Bass Teeth", "Keeps the low end, adds something to bite with.",
              { { zovaz, 66 }, { freq, 1400 }, { resonance, 4.5f }, { snap, 50 }, { mix, 60 },
                { lowcutFreq, 0 }, { bassMono, 200 }, { width, 100 } } },
            { "Voice and strings", "Guitar Fur", "Amp-adjacent. Not an amp.",
              { { zovaz, 58 }, { freq, 900 }, { resonance, 2.6f }, { snap, 45 }, { lowcutFreq, 120 }, { width, 118 } } },
            { "Bass", "Sub Beneath", "An octave under, felt rather than heard.",
              { { zovaz, 30 }, { freq, 700 }, { pitch, -12 }, { pitchBlend, 40 }, { pitchMode, 1 },
                { bassMono, 180 }, { snap, 65 }, { mix, 80 } } },
            { "Pitch and width", "Fifth Stack", "Two notes for the price of one finger.",
              { { zovaz, 52 }, { freq, 1600 }, { pitch, 7 }, { pitchBlend, 65 }, { pitchMode, 0 },
                { lowcutFreq, 100 }, { snap, 55 } } },
            { "Pitch and width", "Detune Smear", "A semitone off, on purpose.",
              { { zovaz, 46 }, { freq, 2000 }, { pitch, -1 }, { pitchBlend, 50 }, { pitchMode, 2 },
                { width, 145 }, { mix, 75 } } },
            { "Pitch and width", "Chipmunk Fryer", "Nobody asked for this. It is here anyway.",
              { { zovaz, 78 }, { freq, 3000 }, { resonance, 7 }, { pitch, 12 }, { pitchBlend, 100 },
                { pitchMode, 3 }, { lowcutFreq, 200 }, { snap, 70 } } },
            { "Pitch and width", "Narrow Focus", "Pulled to the middle so it stops fighting the mix.",
              { { zovaz, 40 }, { freq, 1100 }, { width, 55 }, { bassMono, 220 }, { snap, 60 }, { mix, 90 } } },
            { "Damage", "Machine Room", "Something in the building is not working properly.",
              { { zovaz, 74 }, { freq, 620 }, { resonance, 8 }, { pitch, -3 }, { pitchBlend, 80 },
                { pitchMode, 3 }, { lfoFreqOn, on }, { lfoFreqDepth, 45 }, { lfoRate, 4 },
                { lowcutFreq, 150 }, { width, 130 } } },
        };
    }
}

const std::vector<FactoryPreset>& factoryPresetBank()
{
    // Built on the first call rather than at load, so it does not depend on the order in which
    // other globals are initialised, and threads arriving together wait for one build. That call
    // allocates, so it belongs off the audio thread. The vector is const and never reallocates:
    // references to its entries hold until the program exits.
    static const auto bank = buildBank();
    // Adding or removing an entry means changing kNumFactoryPresets as well. The check exists in
    // debug builds only; a release build returns the bank whatever its size.
    jassert ((int) bank.size() == kNumFactoryPresets);
    return bank;
}

} // namespace cindral
