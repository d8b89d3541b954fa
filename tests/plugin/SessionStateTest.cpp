/*
 * Checks that a processor's saved session brings back its parameters, A and B compare slots,
 * preset name and settings, and that damaged or foreign data does no more than its readable parts
 * allow. The usual path is to set up one processor, save it to a memory block, alter the block or
 * its XML where the test calls for it, and restore it into a processor holding different values.
 * Slot contents are inspected through a fresh save, since the live parameters show just the active
 * slot. The later tests cover resetting, copying and undo, and files kept from an earlier release.
 */
#include "plugin/CindralProcessor.h"
#include "shared/ParameterTable.h"
#include "presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string_view>

namespace cindral
{
namespace
{

using PlainValues = std::array<float, kNumParameters>;

// Looks the parameter up by the ID at this table position and dereferences the result at once, so
// the index must lie in the table and the ID must be registered with the processor.
juce::RangedAudioParameter& parameterAt (CindralProcessor& processor, int index)
{
    return *processor.getParameters().getParameter (kParamSpecs[(size_t) index].id);
}

// Parameters are set in the normalised range from 0 to 1, so the plain value is converted first.
// It goes in through the host's route, and a stepped parameter can therefore end up on the nearest
// step instead of the exact value.
void setPlain (CindralProcessor& processor, int index, float plainValue)
{
    auto& parameter = parameterAt (processor, index);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

// Reads the cached plain values in table order. Cache and table share their index, which is what
// lets results be compared with the defaults entry by entry.
PlainValues readPlainValues (const CindralProcessor& processor)
{
    PlainValues values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor.getParameterCache()[i]->load();
    return values;
}

PlainValues tableDefaults()
{
    PlainValues values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = kParamSpecs[i].defaultValue;
    return values;
}

/** Within a few float steps: a skewed range's normalised round trip may move the last bit. */
void expectNearlyEqual (const PlainValues& actual, const PlainValues& expected)
{
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_FLOAT_EQ (actual[i], expected[i]) << kParamSpecs[i].id;
}

/** Moves every parameter away from its default to an uneven value that depends on `offset`. */
void setUnevenValues (CindralProcessor& processor, float offset)
{
    for (int i = 0; i < kNumParameters; ++i)
    {
        auto& parameter = parameterAt (processor, i);
        // Adds the offset and a small step per index to the normalised default and wraps at 1. A
        // default of 0.9 at index 2 with offset 0.27 gives 1.1974, which becomes 0.1974. The
        // offset must not be negative, because fmod keeps the sign.
        parameter.setValueNotifyingHost (std::fmod (parameter.getDefaultValue() + offset + 0.0137f * (float) i, 1.0f));
    }
}

/** Gives the processor an uneven patch and a modified preset name; returns the patch. */
PlainValues loadModifiedPatch (CindralProcessor& processor, const juce::String& presetName, int presetIndex)
{
    // The values are set first and the preset info last, so the name, index and mark are those
    // given here whatever the value changes did to them. The patch returned is read back, and so
    // already contains any snapping to steps.
    setUnevenValues (processor, 0.27f);
    processor.getPresetManager().setPresetInfo (presetIndex, presetName, true);
    return readPlainValues (processor);
}

juce::MemoryBlock saveState (CindralProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restoreState (CindralProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// Returns the session as XML that the caller owns and can alter before wrapping it again. The
// pointer is null if the block cannot be read; callers use it unchecked, as they have just saved
// it themselves.
std::unique_ptr<juce::XmlElement> savedSessionXml (CindralProcessor& processor)
{
    const auto block = saveState (processor);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

/** The framework's binary wrapper around arbitrary bytes, so that tests can feed it any text. */
juce::MemoryBlock wrapBytes (std::string_view text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // The layout is a marker number, the length of the text, the text and a closing zero. The
    // length does not count that zero.
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    // The stream may enlarge the block beyond what has been written. Flushing trims it to the real
    // size, which has to happen before the return because the stream is still alive at that point.
    out.flush();
    return block;
}

juce::MemoryBlock wrapText (const juce::String& text)
{
    // The length is counted in UTF-8 bytes, not characters, since that is what the header
    // declares. The view borrows the string's memory, which lasts until the bytes have been
    // copied.
    return wrapBytes ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });
}

// For sessions that were altered as XML and are still well formed; the framework writes its own
// header here. Text that must stay exactly as typed goes through wrapBytes or wrapText instead.
juce::MemoryBlock wrapXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

/** A compare slot's content as the saved session holds it ("A" or "B"). */
juce::ValueTree savedSlot (CindralProcessor& processor, const juce::String& slotName)
{
    // The path is the COMPARE element, the slot holder, then the holder's first child, the
    // parameter tree. A missing step yields an invalid tree rather than a crash. Saving stores the
    // current patch too, so the active slot shows what is live now.
    const auto session = juce::ValueTree::fromXml (*savedSessionXml (processor));
    return session.getChildWithName ("COMPARE").getChildWithName (slotName).getChild (0);
}

// Legal means finite, within the range and on one of the range's steps. The last check matters for
// switches and choices, where 0.5 lies in the range but is no valid setting. The context names the
// case in the failure message.
void expectEveryParameterLegal (CindralProcessor& processor, const std::string& context)
{
    for (int i = 0; i < kNumParameters; ++i)
    {
        const auto& range = parameterAt (processor, i).getNormalisableRange();
        const auto value = processor.getParameterCache()[(size_t) i]->load();

        EXPECT_TRUE (std::isfinite (value)) << context << ", " << kParamSpecs[(size_t) i].id;
        EXPECT_GE (value, range.start) << context << ", " << kParamSpecs[(size_t) i].id;
        EXPECT_LE (value, range.end) << context << ", " << kParamSpecs[(size_t) i].id;
        EXPECT_EQ (value, range.snapToLegalValue (value)) << context << ", " << kParamSpecs[(size_t) i].id;
    }
}

void expectPresetInfo (CindralProcessor& processor, const juce::String& name, int index, bool dirty)
{
    const auto& presets = processor.getPresetManager();
    EXPECT_EQ (presets.getCurrentName(), name);
    EXPECT_EQ (presets.getCurrentIndex(), index);
    EXPECT_EQ (presets.isDirty(), dirty);
}

/** The plain values a saved compare slot holds, in table order. */
PlainValues slotValues (const juce::ValueTree& slot)
{
    PlainValues values {};
    // Entries are found by ID, so their order in the file does not matter. A missing entry
    // converts to 0.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (float) slot.getChildWithProperty ("id", juce::String (kParamSpecs[i].id))["value"];
    return values;
}

void expectSlotPresetInfo (const juce::ValueTree& slot, const juce::String& name, int index, bool dirty)
{
    // Properties read back from XML are text, so they are converted to the expected type before
    // comparing.
    EXPECT_EQ (slot["presetName"].toString(), name);
    EXPECT_EQ ((int) slot["presetIndex"], index);
    EXPECT_EQ ((bool) slot["presetDirty"], dirty);
}

TEST (SessionState, FreshInstanceFillsBothSlotsWithTheDefaultPatchNamedInit)
{
    CindralProcessor processor;
    const auto live = processor.getParameters().copyState();

    EXPECT_EQ (processor.getActiveSlot(), 0);
    for (const auto* slot : { "A", "B" })
    {
        // The slot's tree is copied so that the three preset properties can be taken off. What
        // remains has the same shape as the live parameter tree and can be compared as a whole.
        auto saved = savedSlot (processor, slot).createCopy();
        EXPECT_EQ (saved["presetName"].toString(), "Init") << slot;
        EXPECT_EQ ((int) saved["presetIndex"], 0) << slot;
        EXPECT_FALSE ((bool) saved["presetDirty"]) << slot;
        for (const auto* property : { "presetName", "presetIndex", "presetDirty" })
            saved.removeProperty (property, nullptr);
        EXPECT_TRUE (saved.isEquivalentTo (live)) << slot;
    }
}

// Gives every field that the session keeps a value other than its default, so a field that is not
// restored cannot pass by luck.
TEST (SessionState, RoundTripRestoresEveryParameterAndFieldAndSavesTheSameBytes)
{
    CindralProcessor original;
    original.setCurrentProgram (3);
    // The patch is changed after loading program 3, so the stored program and the parameter values
    // have to be restored independently of each other.
    setUnevenValues (original, 0.31f);
    original.editorScale = 1.37f;
    original.simpleMode = true;
    original.setRenderQuality (2);
    const auto saved = saveState (original);

    CindralProcessor restored;
    restoreState (restored, saved);

    const auto expected = readPlainValues (original);
    const auto actual = readPlainValues (restored);
    // Compared exactly, not nearly: a value that moved by one bit with each save would drift as a
    // project is reopened again and again.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (actual[i], expected[i]) << kParamSpecs[i].id;

    EXPECT_EQ (restored.editorScale, 1.37f);
    EXPECT_TRUE (restored.simpleMode);
    EXPECT_EQ (restored.getStoredProgram(), 3);
    EXPECT_EQ (restored.getRenderQuality(), 2);
    // Saving the restored processor must give the same bytes, which also covers the slots and any
    // field not named above.
    EXPECT_EQ (saveState (restored), saved);
}

TEST (SessionState, SessionSavedWithBActiveReopensOnBAndFlipsBackToA)
{
    CindralProcessor original;
    setPlain (original, param::zovaz, 12.5f);
    original.getPresetManager().setPresetInfo (2, "Slot A Patch", true);
    // Selecting B puts the live patch into slot A with its name, index and mark. The edits that
    // follow belong to B.
    original.selectSlot (1);
    setPlain (original, param::zovaz, 77.0f);
    original.getPresetManager().setPresetInfo (5, "Slot B Patch", false);

    CindralProcessor reopened;
    restoreState (reopened, saveState (original));

    EXPECT_EQ (reopened.getActiveSlot(), 1);
    EXPECT_EQ (readPlainValues (reopened), readPlainValues (original));
    expectPresetInfo (reopened, "Slot B Patch", 5, false);

    // The live values alone would not show whether the inactive slot was saved. Going back to A
    // brings out its patch and its preset info.
    reopened.selectSlot (0);
    EXPECT_FLOAT_EQ (reopened.getParameterCache()[param::zovaz]->load(), 12.5f);
    expectPresetInfo (reopened, "Slot A Patch", 2, true);
}

TEST (SessionState, SessionFieldsAreClampedOrDefaulted)
{
    struct Case
    {
        const char* attribute;
        const char* text;
        int expectedActiveSlot;
        int expectedProgram;
    };

    // Numbers beyond the range go to the nearest end: a slot of 7 becomes 1, a program of -5
    // becomes 0. The value 99999999999 does not fit into 32 bits and still has to land on 1 or 24,
    // so it must be limited before it is narrowed. Text that is no number, or overflows to
    // infinity, gives 0.
    const Case cases[] {
        { "activeSlot", "7",   1, 0 },
        { "activeSlot", "-2",  0, 0 },
        { "activeSlot", "abc", 0, 0 },
        { "program",    "-5",  0, 0 },
        { "program",    "12",  0, 12 },
        { "program",    "abc", 0, 0 },
        { "activeSlot", "99999999999", 1, 0 },
        { "program",    "99999999999", 0, 24 },
        { "program",    "1e99999", 0, 0 },
    };

    for (const auto& c : cases)
    {
        CindralProcessor source;
        auto xml = savedSessionXml (source);
        xml->setAttribute (c.attribute, c.text);

        CindralProcessor processor;
        // Starts on slot 1 and program 4, so that an expected 0 must come from the restore and
        // cannot be a value that was there before.
        processor.selectSlot (1);
        processor.setCurrentProgram (4);
        restoreState (processor, wrapXml (*xml));

        EXPECT_EQ (processor.getActiveSlot(), c.expectedActiveSlot) << c.attribute << "=" << c.text;
        EXPECT_EQ (processor.getStoredProgram(), c.expectedProgram) << c.attribute << "=" << c.text;
    }
}

TEST (SessionState, AnEditorScaleThatIsNoNumberOrNoScaleTheEditorOffersReadsAsNeverSet)
{
    // The list mixes text that is no number, values that overflow or are infinite, and ordinary
    // numbers outside the scales on offer, such as 5 and 0.2. None is pulled to the nearest limit;
    // the result is 0, which stands for never set.
    for (const auto* text : { "nan", "-inf", "1e999", "1e300", "abc", "", "5", "0.2", "-1.5" })
    {
        CindralProcessor source;
        auto xml = savedSessionXml (source);
        xml->setAttribute ("editorScale", text);

        CindralProcessor processor;
        processor.editorScale = 1.5f;
        restoreState (processor, wrapXml (*xml));
        EXPECT_EQ (processor.editorScale, 0.0f) << text;

        // What was accepted saves again.
        EXPECT_EQ (savedSessionXml (processor)->getDoubleAttribute ("editorScale", -1.0), 0.0) << text;
    }
}

TEST (SessionState, MissingSessionFieldsFallBackToDefaults)
{
    CindralProcessor processor;
    // Each field gets a value other than its default first, so a field the restore skips would
    // keep that value and be noticed.
    processor.editorScale = 1.5f;
    processor.simpleMode = true;
    processor.selectSlot (1);
    processor.setCurrentProgram (4);
    processor.setRenderQuality (2);

    // A session element without attributes or children is still a valid session: the fields it
    // lacks go back to their defaults instead of staying as they are.
    restoreState (processor, wrapText ("<CINDRAL_SESSION/>"));

    EXPECT_EQ (processor.editorScale, 0.0f);
    EXPECT_FALSE (processor.simpleMode);
    EXPECT_EQ (processor.getActiveSlot(), 0);
    EXPECT_EQ (processor.getStoredProgram(), 0);
    EXPECT_EQ (processor.getRenderQuality(), CindralProcessor::kRenderSameAsQuality);
}

TEST (SessionState, ARenderQualityOutsideItsChoicesReadsAsSame)
{
    struct Case
    {
        const char* text;
        int expected;
    };

    // The choices are 0 to 3, and -1 means the same as the Quality. Unlike the slot and the
    // program, a value outside them is not moved to the nearest end: 4 gives -1, not 3. A fraction
    // such as 1.5 is refused as well, not rounded.
    const Case cases[] {
        { "-1", -1 }, { "0", 0 }, { "2", 2 }, { "3", 3 },
        { "4", -1 }, { "-2", -1 }, { "1.5", -1 }, { "abc", -1 }, { "", -1 }, { "nan", -1 }, { "1e999", -1 },
    };

    for (const auto& c : cases)
    {
        CindralProcessor source;
        auto xml = savedSessionXml (source);
        xml->setAttribute ("renderQuality", c.text);

        CindralProcessor processor;
        // The starting choice of 1 is not expected in any case, so a restore that left it alone
        // would fail.
        processor.setRenderQuality (1);
        restoreState (processor, wrapXml (*xml));
        EXPECT_EQ (processor.getRenderQuality(), c.expected) << c.text;
        // Reads the value from a new save with a fallback that no case expects, so a missing
        // attribute cannot pass for -1.
        EXPECT_EQ (savedSessionXml (processor)->getIntAttribute ("renderQuality", -7), c.expected) << c.text;
    }
}

// The render quality belongs to the session and not to a patch. The actions run one after another
// on one processor, and the choice set at the start is not the default, so an action that resets
// it would be caught and named.
TEST (SessionState, PresetsRandomizeAndTheSlotsLeaveTheRenderQualityAlone)
{
    CindralProcessor processor;
    processor.setRenderQuality (CindralProcessor::kRenderLinearPhase8x);
    auto& presets = processor.getPresetManager();

    const std::pair<const char*, std::function<void()>> actions[] {
        { "factory preset", [&] { presets.loadFactoryPreset (5); } },
        { "host program",   [&] { processor.setCurrentProgram (7); } },
        { "randomize",      [&] { presets.randomize(); } },
        { "select B",       [&] { processor.selectSlot (1); } },
        { "reset A",        [&] { processor.resetSlot (0); } },
        { "copy slot",      [&] { processor.copySlotToOther(); } },
    };

    for (const auto& [name, action] : actions)
    {
        action();
        EXPECT_EQ (processor.getRenderQuality(), CindralProcessor::kRenderLinearPhase8x) << name;
    }
}

// A block whose root is the parameter tree itself, without the session element around it, carries
// no session fields. Missing fields must therefore be left alone here, whereas in a session they
// go back to their defaults.
TEST (SessionState, BareParameterTreeRestoresOnlyTheParameters)
{
    CindralProcessor donor;
    setUnevenValues (donor, 0.52f);

    CindralProcessor processor;
    setPlain (processor, param::zovaz, 21.0f);
    processor.selectSlot (1);
    processor.setCurrentProgram (4);
    processor.editorScale = 1.5f;
    processor.simpleMode = true;
    // Taken after slot A was left with 21 in it and before the restore, to show that the inactive
    // slot is not touched.
    const auto slotA = savedSlot (processor, "A");

    restoreState (processor, wrapXml (*donor.getParameters().copyState().createXml()));

    EXPECT_EQ (readPlainValues (processor), readPlainValues (donor));
    EXPECT_EQ (processor.editorScale, 1.5f);
    EXPECT_TRUE (processor.simpleMode);
    EXPECT_EQ (processor.getActiveSlot(), 1);
    EXPECT_EQ (processor.getStoredProgram(), 4);
    EXPECT_TRUE (savedSlot (processor, "A").isEquivalentTo (slotA));
}

TEST (SessionState, UnreadableBlocksChangeNothing)
{
    CindralProcessor source;
    setUnevenValues (source, 0.2f);
    const auto validBlock = saveState (source);

    auto wrongMagic = validBlock;
    // Flips a single bit in the marker and leaves the rest valid, so the marker is the sole reason
    // to refuse the block.
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x01;

    // Six bytes end inside the eight-byte header, in the middle of the length field.
    juce::MemoryBlock truncatedHeader (validBlock.getData(), 6);
    juce::MemoryBlock hugeDeclaredSize (validBlock.getData(), validBlock.getSize() / 2);
    // The second 32-bit word is the text length. It now claims about two gigabytes while half of
    // the original block is there, so a reader trusting it would run past the end.
    static_cast<juce::uint32*> (hugeDeclaredSize.getData())[1] = 0x7fffffff;

    // The nested elements are balanced and well formed, so their depth alone must lead to the
    // refusal. The literal with the overlong bytes is split in two because the A that follows is a
    // hexadecimal digit and would otherwise be read as part of the escape.
    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "wrong magic", wrongMagic },
        { "truncated header", truncatedHeader },
        { "huge declared size, truncated text", hugeDeclaredSize },
        { "text that is not XML", wrapText ("this is not a session <<<") },
        { "empty text", wrapText ({}) },
        { "empty block", juce::MemoryBlock() },
        { "nesting deep enough to exhaust the stack", wrapText ("<CINDRAL_SESSION>" + juce::String::repeatedString ("<a>", 200000)
                                                                + juce::String::repeatedString ("</a>", 200000) + "</CINDRAL_SESSION>") },
        // JUCE reads an overlong form and writes it back as another character: the name would
        // change with every save.
        { "an element name in an overlong form", wrapBytes ("<CINDRAL><P\xc0\xad" "AM id=\"zovaz\" value=\"77\"/></CINDRAL>") },
    };

    for (const auto& [name, block] : cases)
    {
        CindralProcessor processor;
        setUnevenValues (processor, 0.6f);
        processor.selectSlot (1);
        processor.editorScale = 1.2f;
        // The whole saved state is compared before and after, so a partial change to a parameter,
        // a slot or a field shows up as different bytes.
        const auto before = saveState (processor);

        restoreState (processor, block);

        EXPECT_EQ (saveState (processor), before) << name;
    }
}

// The session is readable but its A and B elements hold nothing usable. The live patch must then
// be taken from the session while both slots keep what the processor had.
TEST (SessionState, SlotHoldersWithoutAParameterTreeKeepTheSlots)
{
    const std::pair<const char*, std::function<void (juce::XmlElement&)>> cases[] {
        { "empty A and B", [] (juce::XmlElement& holder) { holder.deleteAllChildElements(); } },
        { "foreign content", [] (juce::XmlElement& holder)
          {
              holder.deleteAllChildElements();
              // The holder takes ownership of the new element, so it is not deleted here.
              holder.addChildElement (new juce::XmlElement ("CINDRAL_SESSION"));
          } },
    };

    for (const auto& [name, reshapeHolder] : cases)
    {
        CindralProcessor processor;
        // Gives slot A 11 and slot B 22, then returns to A. The incoming session carries 33, so
        // each of the three numbers tells where a value came from.
        setPlain (processor, param::zovaz, 11.0f);
        processor.selectSlot (1);
        setPlain (processor, param::zovaz, 22.0f);
        processor.selectSlot (0);
        const auto slotA = savedSlot (processor, "A");
        const auto slotB = savedSlot (processor, "B");

        CindralProcessor source;
        setPlain (source, param::zovaz, 33.0f);
        auto xml = savedSessionXml (source);
        for (auto* holder : xml->getChildByName ("COMPARE")->getChildIterator())
            reshapeHolder (*holder);

        restoreState (processor, wrapXml (*xml));

        EXPECT_FLOAT_EQ (processor.getParameterCache()[param::zovaz]->load(), 33.0f) << name;
        EXPECT_TRUE (savedSlot (processor, "A").isEquivalentTo (slotA)) << name;
        EXPECT_TRUE (savedSlot (processor, "B").isEquivalentTo (slotB)) << name;

        // Selecting B must bring out the 22 it held before the restore. The type check that
        // follows makes sure the foreign element did not take the place of the live parameter
        // tree.
        processor.selectSlot (1);
        EXPECT_FLOAT_EQ (processor.getParameterCache()[param::zovaz]->load(), 22.0f) << name;
        EXPECT_EQ (processor.getParameters().state.getType().toString(), "CINDRAL") << name;
    }
}

TEST (SessionState, IllegalParameterValuesLeaveEveryParameterLegal)
{
    // Covers values that are not numbers, infinities, numbers far out of range, one that overflows
    // a double, and 0.5, which is a normal number but no legal setting for a parameter in whole
    // steps.
    const char* const badValues[] { "nan", "-nan", "inf", "-inf", "1e30", "-1e30", "1e400", "abc", "", "0.5" };

    for (const auto* badValue : badValues)
    {
        CindralProcessor source;
        auto xml = savedSessionXml (source);
        const auto spoil = [badValue] (juce::XmlElement& parameterTree)
        {
            for (auto* parameter : parameterTree.getChildIterator())
                parameter->setAttribute ("value", badValue);
        };

        // The live tree and both slots are altered, since a slot's values reach the parameters
        // only when it is selected and could slip through unnoticed until then.
        spoil (*xml->getChildByName ("CINDRAL"));
        for (auto* holder : xml->getChildByName ("COMPARE")->getChildIterator())
            spoil (*holder->getFirstChildElement());

        CindralProcessor processor;
        restoreState (processor, wrapXml (*xml));
        expectEveryParameterLegal (processor, std::string ("restored ") + badValue);

        // Slot B's values go live here for the first time. Selecting A afterwards brings the
        // restored patch back out of its slot.
        processor.selectSlot (1);
        expectEveryParameterLegal (processor, std::string ("slot B ") + badValue);
        processor.selectSlot (0);
        expectEveryParameterLegal (processor, std::string ("slot A ") + badValue);
    }
}

TEST (SessionState, AnElementOfAnyTypeNamingAParameterIsMadeLegal)
{
    // The framework binds a parameter to the first child carrying its id, whatever its type.
    CindralProcessor source;
    auto xml = savedSessionXml (source);
    auto* foreign = new juce::XmlElement ("PAPAM");
    foreign->setAttribute ("id", "zovaz");
    foreign->setAttribute ("value", "nan");
    // Put in front so that it is the first child with this ID and is found before the proper
    // entry. The tree takes ownership of the element.
    xml->getChildByName ("CINDRAL")->prependChildElement (foreign);

    CindralProcessor processor;
    restoreState (processor, wrapXml (*xml));

    expectEveryParameterLegal (processor, "foreign element");
    // The nan of the foreign element becomes the default, as it would in an entry of the usual
    // type.
    EXPECT_FLOAT_EQ (processor.getParameterCache()[param::zovaz]->load(), kParamSpecs[param::zovaz].defaultValue);
}

TEST (SessionState, IllegalValuesSettleOnTheNearestLimitOrTheDefault)
{
    struct Case
    {
        const char* text;
        float expectedFreqHz;
    };

    // A finite number outside the range moves to the nearer limit: 1e30 gives 12000 and -40 gives
    // 80. Text that is no finite number has no nearer limit and gives the default of 1000. A legal
    // value such as 440.5 stays as it is.
    const Case cases[] {
        { "1e30",  12000.0f },
        { "-40",   80.0f },
        { "nan",   1000.0f },
        { "-inf",  1000.0f },
        { "abc",   1000.0f },
        { "",      1000.0f },
        { "440.5", 440.5f },
    };

    for (const auto& c : cases)
    {
        CindralProcessor processor;
        // Starts from 5000, which no case expects, so a restore that leaves the parameter alone is
        // noticed.
        setPlain (processor, param::freq, 5000.0f);

        auto xml = savedSessionXml (processor);
        xml->getChildByName ("CINDRAL")->getChildByAttribute ("id", "freq")->setAttribute ("value", c.text);
        restoreState (processor, wrapXml (*xml));

        EXPECT_FLOAT_EQ (processor.getParameterCache()[param::freq]->load(), c.expectedFreqHz) << c.text;
    }
}

TEST (SessionState, ParametersWithoutEntryOrValueFallBackToDefaults)
{
    CindralProcessor processor;
    setUnevenValues (processor, 0.44f);

    // Three situations in one tree: an entry without a value, an entry with one, and parameters
    // with no entry. The uneven starting values show whether the first and the last really go to
    // their defaults instead of staying put.
    restoreState (processor, wrapText ("<CINDRAL><PARAM id=\"zovaz\"/><PARAM id=\"freq\" value=\"440\"/></CINDRAL>"));

    auto expected = tableDefaults();
    expected[param::freq] = 440.0f;
    expectNearlyEqual (readPlainValues (processor), expected);
}

TEST (SessionState, AnAttributeGivenTwiceIsReadAndSavedAsItsFirstCopy)
{
    // The framework binds by the first "id"; writing the tree would keep the last.
    CindralProcessor processor;
    // The first ID of the first entry is "junk", so that entry belongs to no parameter and zovaz
    // gets its default, neither 77 nor 12. The second entry takes its first value, 440.
    restoreState (processor, wrapText ("<CINDRAL><PARAM id=\"junk\" id=\"zovaz\" value=\"77\" value=\"12\"/>"
                                       "<PARAM id=\"freq\" value=\"440\" value=\"880\"/></CINDRAL>"));

    const auto saved = saveState (processor);
    // Restoring what was just saved and saving again must give the same bytes; if reading and
    // writing picked different copies, the patch would change with each round.
    restoreState (processor, saved);

    EXPECT_EQ (saveState (processor), saved);
    EXPECT_FLOAT_EQ (processor.getParameterCache()[param::zovaz]->load(), kParamSpecs[param::zovaz].defaultValue);
    EXPECT_FLOAT_EQ (processor.getParameterCache()[param::freq]->load(), 440.0f);
}

TEST (SessionState, SelectingBThenAReturnsExactly)
{
    CindralProcessor processor;
    const auto before = loadModifiedPatch (processor, "Before Flip", 7);

    processor.selectSlot (1);
    EXPECT_EQ (processor.getActiveSlot(), 1);
    processor.selectSlot (0);

    EXPECT_EQ (processor.getActiveSlot(), 0);
    // An exact comparison, since the patch went into slot A and came out again and must not lose a
    // bit on the way.
    EXPECT_EQ (readPlainValues (processor), before);
    expectPresetInfo (processor, "Before Flip", 7, true);
}

TEST (SessionState, SelectSlotIgnoresIndicesOtherThanZeroAndOne)
{
    CindralProcessor processor;
    setUnevenValues (processor, 0.27f);
    const auto before = readPlainValues (processor);

    // Indices just outside the two slots and one far away are tried for selecting and for
    // resetting. Neither may switch, change a value or reach beyond the slots.
    for (const auto slot : { -1, 2, 99 })
    {
        processor.selectSlot (slot);
        processor.resetSlot (slot);
        EXPECT_EQ (processor.getActiveSlot(), 0) << slot;
        EXPECT_EQ (readPlainValues (processor), before) << slot;
    }
}

TEST (SessionState, ResetSlotBWhileAIsActiveKeepsA)
{
    CindralProcessor processor;
    const auto before = loadModifiedPatch (processor, "Kept In A", 9);

    // Resetting the inactive slot also makes it the active one. The patch playing until then has
    // to be put into A first, or it would be lost.
    processor.resetSlot (1);

    EXPECT_EQ (processor.getActiveSlot(), 1);
    expectNearlyEqual (readPlainValues (processor), tableDefaults());
    expectPresetInfo (processor, "Init", 0, false);

    processor.selectSlot (0);
    EXPECT_EQ (readPlainValues (processor), before);
    expectPresetInfo (processor, "Kept In A", 9, true);
}

// A reset is one undo step of its own: undo brings back the slot's values and name, and the edit
// before it stays until the next undo.
TEST (SessionState, ResettingTheActiveSlotIsAnUndoStepOfItsOwn)
{
    CindralProcessor processor;
    auto& undo = processor.getUndoManager();
    const auto loaded = loadModifiedPatch (processor, "Before Reset", 6);
    // Parameter changes reach the state tree with a delay, and copyState writes the pending ones
    // at once. Without this call they could enter the undo history after it was cleared and add a
    // step the test does not expect.
    processor.getParameters().copyState();
    undo.clearUndoHistory();

    // Opens a step of its own for the edit, so that the two undos below can take back first the
    // reset and then this edit.
    undo.beginNewTransaction ("Zovaz");
    setPlain (processor, param::zovaz, 64.0f);
    const auto edited = readPlainValues (processor);

    processor.resetSlot (0);
    expectNearlyEqual (readPlainValues (processor), tableDefaults());
    expectPresetInfo (processor, "Init", 0, false);

    // The first undo returns to 64 with the old name, index and mark; the preset info therefore
    // has to be part of the same step as the values.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (readPlainValues (processor), edited);
    expectPresetInfo (processor, "Before Reset", 6, true);

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (readPlainValues (processor), loaded);
}

// A click on the lit slot keeps what plays: the patch as it is now goes into the slot and comes
// back out, rather than the patch the slot held when it was last left.
TEST (SessionState, SelectingTheActiveSlotKeepsThePatchAndStoresIt)
{
    CindralProcessor processor;
    // A copy made beforehand, to show at the end that slot B was not written to.
    const auto slotB = savedSlot (processor, "B").createCopy();
    const auto live = loadModifiedPatch (processor, "Live Edit", 8);

    processor.selectSlot (0);

    EXPECT_EQ (processor.getActiveSlot(), 0);
    EXPECT_EQ (readPlainValues (processor), live);
    expectPresetInfo (processor, "Live Edit", 8, true);

    // Slot values are compared nearly because they have been through the saved text, while the
    // live values above must match exactly.
    const auto slotA = savedSlot (processor, "A");
    expectNearlyEqual (slotValues (slotA), live);
    expectSlotPresetInfo (slotA, "Live Edit", 8, true);
    EXPECT_TRUE (savedSlot (processor, "B").isEquivalentTo (slotB));
}

// A double click on the lit slot starts that slot over from the default patch named "Init", in
// the slot as well as live; the other slot keeps its own patch.
TEST (SessionState, ResettingTheActiveSlotStartsItOverAndLeavesTheOther)
{
    CindralProcessor processor;
    // Fills B through the live parameters, then A, so that the slots hold different patches with
    // different names.
    processor.selectSlot (1);
    const auto inB = loadModifiedPatch (processor, "In B", 11);
    processor.selectSlot (0);
    setUnevenValues (processor, 0.61f);
    processor.getPresetManager().setPresetInfo (6, "In A", true);
    // Going to B and back puts the uneven patch into slot A itself. The reset then has to replace
    // a stored patch as well as the live one.
    processor.selectSlot (1);
    processor.selectSlot (0);

    processor.resetSlot (0);

    EXPECT_EQ (processor.getActiveSlot(), 0);
    expectNearlyEqual (readPlainValues (processor), tableDefaults());
    expectPresetInfo (processor, "Init", 0, false);

    const auto slotA = savedSlot (processor, "A");
    expectNearlyEqual (slotValues (slotA), tableDefaults());
    expectSlotPresetInfo (slotA, "Init", 0, false);

    processor.selectSlot (1);
    EXPECT_EQ (readPlainValues (processor), inB);
    expectPresetInfo (processor, "In B", 11, true);
}

TEST (SessionState, CopySlotToOtherMakesBEqualToA)
{
    CindralProcessor processor;
    const auto before = loadModifiedPatch (processor, "Copied", 4);

    // Copies the current live patch, including the edits just made, with its preset info into the
    // other slot, and does not switch to it.
    processor.copySlotToOther();

    EXPECT_EQ (processor.getActiveSlot(), 0);
    EXPECT_TRUE (savedSlot (processor, "B").isEquivalentTo (savedSlot (processor, "A")));

    processor.selectSlot (1);
    EXPECT_EQ (readPlainValues (processor), before);
    expectPresetInfo (processor, "Copied", 4, true);
}

TEST (SessionState, ReplacingTheWholeTreeClearsTheUndoHistory)
{
    const std::pair<const char*, std::function<void (CindralProcessor&)>> replacements[] {
        { "selectSlot", [] (CindralProcessor& p) { p.selectSlot (1); } },
        { "setStateInformation", [] (CindralProcessor& p) { restoreState (p, saveState (p)); } },
    };

    for (const auto& [name, replace] : replacements)
    {
        CindralProcessor processor;
        processor.getUndoManager().beginNewTransaction();
        setPlain (processor, param::zovaz, 64.0f);
        // Writes the pending edit into the tree, which records it in the undo history. Without it
        // canUndo could still be false, and the check after the replacement would prove nothing.
        processor.getParameters().copyState();
        ASSERT_TRUE (processor.getUndoManager().canUndo()) << name;

        // Old undo steps refer to the tree that has been replaced, so none of them may be left to
        // apply.
        replace (processor);

        EXPECT_FALSE (processor.getUndoManager().canUndo()) << name;
    }
}

// The bar reads after reopening what it read before closing: a session keeps the active patch's
// name, index and mark.
TEST (SessionState, AReopenedSessionShowsThePatchItWasSavedWith)
{
    struct Case
    {
        const char* what;
        std::function<void (CindralProcessor&)> makePatch;
        const char* name;
        int index;
        bool dirty;
    };

    // Index 27 lies beyond the factory bank, whose indices end at 24, as a user preset's does. The
    // edited case sets the modified mark itself, so it does not depend on when a parameter change
    // would set it.
    const Case cases[] {
        { "a factory preset", [] (CindralProcessor& p) { p.getPresetManager().loadFactoryPreset (3); }, "Well Done", 3, false },
        { "a user preset", [] (CindralProcessor& p) { p.getPresetManager().setPresetInfo (27, "Crispy Skin", false); }, "Crispy Skin", 27, false },
        { "a randomized patch", [] (CindralProcessor& p) { p.getPresetManager().randomize(); }, "Random", 0, true },
        { "an edited preset", [] (CindralProcessor& p) { p.getPresetManager().loadFactoryPreset (5); setPlain (p, param::mix, 42.0f);
                                                         p.getPresetManager().setPresetInfo (5, p.getProgramName (5), true); },
          "Sweeping Fire", 5, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CindralProcessor original;
        c.makePatch (original);

        CindralProcessor reopened;
        restoreState (reopened, saveState (original));
        expectPresetInfo (reopened, c.name, c.index, c.dirty);
        expectNearlyEqual (readPlainValues (reopened), readPlainValues (original));
    }
}

TEST (SessionState, LegacySessionFixtureKeepsLoading)
{
    const auto fixture = juce::File (CINDRAL_TEST_SOURCE_DIR).getChildFile ("plugin/fixtures").getChildFile ("session-b-active.xml");
    // Loading a file that does not exist gives an empty string, which a restore ignores. This
    // check makes the failure name the path instead of showing up as wrong values further down.
    ASSERT_TRUE (fixture.existsAsFile()) << fixture.getFullPathName();

    CindralProcessor processor;
    // The fixture is kept as plain XML, so it needs the binary header that a host's block would
    // have.
    restoreState (processor, wrapText (fixture.loadFileAsString()));

    EXPECT_EQ (processor.getActiveSlot(), 1);
    EXPECT_EQ (processor.getStoredProgram(), 3);
    EXPECT_FLOAT_EQ (processor.editorScale, 1.25f);
    EXPECT_TRUE (processor.simpleMode);
    EXPECT_EQ (processor.getRenderQuality(), CindralProcessor::kRenderSameAsQuality);
    EXPECT_FLOAT_EQ (processor.getParameterCache()[param::zovaz]->load(), 77.0f);
    EXPECT_FLOAT_EQ (processor.getParameterCache()[param::freq]->load(), 2500.0f);
    EXPECT_EQ (processor.getParameterCache()[param::oversample]->load(), 2.0f);
    expectPresetInfo (processor, "Init", 0, false);

    // The session opens on B; selecting A shows that the inactive slot was read from the file too,
    // with its own preset info.
    processor.selectSlot (0);
    EXPECT_FLOAT_EQ (processor.getParameterCache()[param::zovaz]->load(), 12.5f);
    EXPECT_FLOAT_EQ (processor.getParameterCache()[param::freq]->load(), 440.0f);
    EXPECT_EQ (processor.getParameterCache()[param::pitchMode]->load(), 1.0f);
    expectPresetInfo (processor, "Slot A Patch", 2, true);
}

// A host that left a switch at 0.79 has it on; whatever then sets the parameters must leave each
// one reporting exactly its stored value, or the host goes on reading 0.79.
TEST (SessionState, EveryWayOfSettingAPatchLeavesTheHostExactValues)
{
    struct Case
    {
        const char* name;
        std::function<void (CindralProcessor&, const juce::MemoryBlock& saved)> apply;
    };

    // Each lambda replaces the patch by a different route. A failed assertion inside one returns
    // from that lambda alone, so the checks after it still run. The random generator has a fixed
    // seed, which makes a failure repeatable.
    const Case cases[] {
        { "session restore", [] (CindralProcessor& p, const juce::MemoryBlock& saved) { p.setStateInformation (saved.getData(), (int) saved.getSize()); } },
        { "slot switch",     [] (CindralProcessor& p, const juce::MemoryBlock&) { p.selectSlot (1 - p.getActiveSlot()); } },
        { "factory preset",  [] (CindralProcessor& p, const juce::MemoryBlock&) { p.setCurrentProgram (3); } },
        { "user preset",     [] (CindralProcessor& p, const juce::MemoryBlock&) { ASSERT_TRUE (p.getPresetManager().loadUserPreset ("Kept")); } },
        { "randomize",       [] (CindralProcessor& p, const juce::MemoryBlock&) { juce::Random random (5); p.getPresetManager().randomize (random); } },
    };

    for (const auto& c : cases)
    {
        CindralProcessor processor;
        juce::MemoryBlock saved;
        // The state is saved before the parameters are disturbed, so restoring it really has to
        // move them. The user preset is saved at the same point for the case that loads it.
        processor.getStateInformation (saved);
        ASSERT_TRUE (processor.getPresetManager().saveUserPreset ("Kept"));

        // Sets every parameter to 0.79 in normalised form. A switch then counts as on, with a
        // plain value of 1, although the host was given 0.79.
        for (int i = 0; i < kNumParameters; ++i)
            parameterAt (processor, i).setValueNotifyingHost (0.79f);

        c.apply (processor, saved);

        for (int i = 0; i < kNumParameters; ++i)
        {
            const auto& parameter = parameterAt (processor, i);
            // Compares the normalised value the host reads with the one computed from the stored
            // plain value. A switch that is on must report 1; if it still reported 0.79, the
            // difference of 0.21 would fail the check.
            EXPECT_NEAR (parameter.getValue(), parameter.convertTo0to1 (processor.getParameterCache()[(size_t) i]->load()), 1.0e-6f)
                << c.name << ": " << kParamSpecs[(size_t) i].id;
        }

        // Removes the preset so that the next case saves its own and nothing is left in the
        // presets folder.
        processor.getPresetManager().deleteUserPreset ("Kept");
    }
}

/** A file kept in the tests' fixtures folder. */
juce::File fixtureFile (const juce::String& name)
{
    return juce::File (CINDRAL_TEST_SOURCE_DIR).getChildFile ("plugin/fixtures").getChildFile (name);
}

/** The plain values a saved patch lists, in table order, read from its text alone. */
PlainValues valuesListedIn (const juce::XmlElement* patch)
{
    // Reads the numbers straight from the XML, independent of the restore code being tested. A
    // missing entry or a null patch gives NaN, which equals nothing, so the gap fails the
    // comparison instead of passing as 0.
    PlainValues values {};
    for (size_t i = 0; i < kParamSpecs.size(); ++i)
    {
        const auto* entry = patch != nullptr ? patch->getChildByAttribute ("id", kParamSpecs[i].id) : nullptr;
        values[i] = entry != nullptr ? (float) entry->getDoubleAttribute ("value") : std::nanf ("");
    }
    return values;
}

// A release is a promise to its users' projects: a session (both compare slots, every setting)
// and a user preset as 1.5.4 wrote them are kept unchanged, and every later build reads them back
// exactly. The expected values are those the files themselves list.
TEST (SavedByAnEarlierVersion, TheSessionOf154RestoresItsValuesNamesSlotsAndSettings)
{
    const auto text = fixtureFile ("session-1.5.4.xml").loadFileAsString();
    const auto saved = juce::parseXML (text);
    ASSERT_NE (saved, nullptr);
    const auto* compare = saved->getChildByName ("COMPARE");
    // Each lookup allows for the one before it having found nothing, so a damaged fixture ends at
    // the assertion and not in a null pointer.
    const auto* slotA = compare != nullptr ? compare->getChildByName ("A") : nullptr;
    ASSERT_NE (slotA, nullptr);

    CindralProcessor processor;
    restoreState (processor, wrapText (text));

    // The live values are compared with the top-level tree in the file. The two slots are checked
    // separately below.
    expectNearlyEqual (readPlainValues (processor), valuesListedIn (saved->getChildByName ("CINDRAL")));
    expectPresetInfo (processor, "Random", 7, true);
    EXPECT_EQ (processor.editorScale, 1.25f);
    EXPECT_TRUE (processor.simpleMode);
    EXPECT_EQ (processor.getActiveSlot(), 1);
    EXPECT_EQ (processor.getStoredProgram(), 7);
    EXPECT_EQ (processor.getRenderQuality(), 2);

    processor.selectSlot (0);
    expectNearlyEqual (readPlainValues (processor), valuesListedIn (slotA->getChildByName ("CINDRAL")));
    expectPresetInfo (processor, "Well Done", 3, false);

    // Returning to B shows that its patch and name survive a visit to A and still match the file.
    processor.selectSlot (1);
    expectNearlyEqual (readPlainValues (processor), valuesListedIn (saved->getChildByName ("CINDRAL")));
    expectPresetInfo (processor, "Random", 7, true);
}

TEST (SavedByAnEarlierVersion, TheUserPresetOf154LoadsItsValuesUnderItsName)
{
    // Declared before the processor and the folder lookup, so it is in place when they run and is
    // destroyed after the processor.
    const test::ScopedTemporaryHome home;
    const auto fixture = fixtureFile ("preset-1.5.4.cindral");
    const auto saved = juce::parseXML (fixture);
    ASSERT_NE (saved, nullptr);

    CindralProcessor processor;
    const auto folder = PresetManager::getPresetsFolder();
    ASSERT_TRUE (folder.createDirectory());
    // The fixture is copied under another file name, and the preset is then loaded and shown under
    // that name.
    ASSERT_TRUE (fixture.copyFileTo (folder.getChildFile ("Fixture Octave.cindral")));
    ASSERT_TRUE (processor.getPresetManager().loadUserPreset ("Fixture Octave"));

    expectNearlyEqual (readPlainValues (processor), valuesListedIn (saved.get()));
    // The expected index is the first one after the factory bank, the place of the one user preset
    // put into the folder.
    expectPresetInfo (processor, "Fixture Octave", kNumFactoryPresets, false);
}

} // namespace
} // namespace cindral
