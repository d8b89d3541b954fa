/*
 * Saves, loads, deletes and steps through user presets in a temporary home folder, comparing the
 * files on disk, the parameter values and the manager's current name, index and dirty mark. User
 * presets follow the 25 factory ones in sorted order, so the first user preset has index 25 and an
 * index moves when a name sorts in before it. Files written by hand bypass the manager, which
 * learns of them through a refresh, a load by name or a new processor. Refused or failed
 * operations are checked for leaving parameters, current preset and files alone.
 */
#include "presets/PresetTestSupport.h"
#include "support/ProcessorHarness.h"

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <limits>

namespace cindral::test
{
namespace
{

// Adds file access to the shared preset fixture, so that tests can plant files behind the
// manager's back and see what it left on disk.
class PresetStore : public PresetFixture
{
protected:
    juce::File folder() const { return PresetManager::getPresetsFolder(); }

    /** The folder as a user's first save leaves it, for tests that put files there by hand. */
    juce::File madeFolder() const
    {
        // Also succeeds when the folder already exists, so tests may call it repeatedly. It is an
        // EXPECT because a fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE (folder().createDirectory());
        return folder();
    }

    juce::File presetFile (const juce::String& name) const
    {
        // The path is joined as text because getChildFile would take a name starting with "~",
        // such as "~Warm", for an absolute path.
        return juce::File (folder().getFullPathName() + "/" + name + ".cindral");
    }

    void writePresetFile (const juce::String& name, const juce::String& content) const
    {
        ASSERT_TRUE (madeFolder().isDirectory());
        ASSERT_TRUE (presetFile (name).replaceWithText (content));
    }

    /** Every file under the temporary home that is not inside the presets folder. */
    juce::Array<juce::File> filesOutsideTheFolder() const
    {
        juce::Array<juce::File> outside;
        // The search is recursive but returns files only, so the folders leading to the presets
        // folder do not count as strays.
        for (const auto& file : home.getFolder().findChildFiles (juce::File::findFiles, true))
            if (! file.isAChildOf (folder()))
                outside.add (file);
        return outside;
    }
};

TEST_F (PresetStore, FolderLivesInTheUserApplicationDataFolder)
{
    const auto expected = home.getFolder().getChildFile (".config/Kelvane Dezizuvediv/The Cindral/Presets");
    EXPECT_EQ (folder(), expected);

    // An instance that only scans leaves the home as it was; the first save makes the folder.
    EXPECT_FALSE (home.getFolder().getChildFile (".config").exists());
    // Has to follow the check above, since this save is what creates the folder.
    EXPECT_TRUE (presets.saveUserPreset ("First"));
    EXPECT_TRUE (expected.getChildFile ("First.cindral").existsAsFile());
}

TEST_F (PresetStore, ProcessorScansTheFolderAndStartsAtInit)
{
    writePresetFile ("Zed", "<CINDRAL/>");
    writePresetFile ("alpha", "<CINDRAL/>");

    // The fixture's own processor existed before these files did, so a new one is needed to see
    // the scan made at construction.
    CindralProcessor fresh;
    auto& manager = fresh.getPresetManager();

    // Case is ignored: by character code "Zed" would come before "alpha".
    EXPECT_EQ (manager.getUserPresetNames(), juce::StringArray ("alpha", "Zed"));
    // A new instance is called "Init" although index 0 is the factory preset "Off".
    EXPECT_EQ (manager.getCurrentName(), "Init");
    EXPECT_EQ (manager.getCurrentIndex(), 0);
    EXPECT_FALSE (manager.isDirty());
}

TEST_F (PresetStore, SavingSortsNaturallyIgnoringCase)
{
    ASSERT_TRUE (presets.saveUserPreset ("Bass 10"));
    ASSERT_TRUE (presets.saveUserPreset ("bass 1"));
    ASSERT_TRUE (presets.saveUserPreset ("Bass 2"));

    EXPECT_EQ (presets.getUserPresetNames(), juce::StringArray ("bass 1", "Bass 2", "Bass 10"));
    // The preset saved last is current at its sorted place, not at the end: 25 factory presets
    // plus position 1 gives 26.
    EXPECT_EQ (presets.getCurrentIndex(), 26);
    EXPECT_EQ (presets.getCurrentName(), "Bass 2");
    EXPECT_FALSE (presets.isDirty());
}

TEST_F (PresetStore, SavedFileIsTheParameterTreeAndLoadsBack)
{
    setPlain (param::zovaz, 12.0f);
    setPlain (param::pitchMode, 2.0f);
    ASSERT_TRUE (presets.saveUserPreset ("Round Trip"));

    const auto text = presetFile ("Round Trip").loadFileAsString();
    // The CRLF after the declaration is JUCE's default line ending for XML, on Linux too.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("CINDRAL"));
    EXPECT_EQ (xml->getNumChildElements(), kNumParameters);

    // Another preset in between makes the load bring the values back, and gives the stored program
    // a number of its own.
    processor.setCurrentProgram (5);
    ASSERT_TRUE (presets.loadUserPreset ("Round Trip"));
    EXPECT_NEAR (plain (param::zovaz), 12.0f, 1.0e-3f);
    EXPECT_EQ (plain (param::pitchMode), 2.0f);
    EXPECT_EQ (presets.getCurrentName(), "Round Trip");
    EXPECT_EQ (presets.getCurrentIndex(), 25);
    // Loading a user preset leaves the host's program number at the last factory program chosen.
    EXPECT_EQ (processor.getStoredProgram(), 5);
}

TEST_F (PresetStore, SavingUnderAnExistingNameReplacesTheFile)
{
    setPlain (param::zovaz, 10.0f);
    ASSERT_TRUE (presets.saveUserPreset ("Lead"));
    setPlain (param::zovaz, 70.0f);
    ASSERT_TRUE (presets.saveUserPreset ("Lead"));

    EXPECT_EQ (presets.getUserPresetNames(), juce::StringArray ("Lead"));
    // Counts folders and files alike, so a temporary or backup file left by the second save would
    // show.
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A third value, so that 70 can only come from the file; 10 would mean the first save
    // survived.
    setPlain (param::zovaz, 0.0f);
    ASSERT_TRUE (presets.loadUserPreset ("Lead"));
    EXPECT_NEAR (plain (param::zovaz), 70.0f, 1.0e-3f);
}

TEST_F (PresetStore, AFileWithTwoParametersChangesOnlyThose)
{
    // Moved before the snapshot: a user preset keeps what it does not list, unlike a factory
    // preset, which resets it.
    setPlain (param::snap, 12.0f);
    setPlain (param::oversample, 2.0f);
    auto expected = allPlainValues();
    expected[param::zovaz] = 77.0f;
    expected[param::freq] = 440.0f;

    writePresetFile ("Two", "<CINDRAL><PARAM id=\"zovaz\" value=\"77\"/><PARAM id=\"freq\" value=\"440\"/></CINDRAL>");
    presets.refreshUserPresets();
    ASSERT_TRUE (presets.loadUserPreset ("Two"));

    const auto actual = allPlainValues();
    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_NEAR (actual[(size_t) i], expected[(size_t) i], 1.0e-3f * std::max (1.0f, expected[(size_t) i]))
            << kParamSpecs[(size_t) i].id;
}

TEST_F (PresetStore, AFileWithoutMatchingParametersStillBecomesCurrent)
{
    // Neither the root tag nor the id is known, yet the XML is well formed, which is enough for
    // the load to succeed.
    writePresetFile ("Foreign", "<SOMETHING><PARAM id=\"unknown\" value=\"3\"/></SOMETHING>");
    presets.refreshUserPresets();
    const auto before = allPlainValues();

    ASSERT_TRUE (presets.loadUserPreset ("Foreign"));
    EXPECT_EQ (allPlainValues(), before);
    EXPECT_EQ (presets.getCurrentName(), "Foreign");
    EXPECT_EQ (presets.getCurrentIndex(), 25);
}

TEST_F (PresetStore, NamesKeepTheirInnerFullStops)
{
    writePresetFile ("My.Preset", "<CINDRAL/>");
    // A file name that is nothing but the extension is listed whole instead of as an empty name.
    // It sorts first and so pushes "My.Preset" to 26.
    ASSERT_TRUE (madeFolder().getChildFile (".cindral").replaceWithText ("<CINDRAL/>"));
    presets.refreshUserPresets();

    EXPECT_EQ (presets.getUserPresetNames(), juce::StringArray (".cindral", "My.Preset"));
    EXPECT_TRUE (presets.loadUserPreset ("My.Preset"));
    EXPECT_EQ (presets.getCurrentIndex(), 26);
}

TEST_F (PresetStore, ALoadFindsAFileAddedSinceTheLastScan)
{
    ASSERT_TRUE (presets.saveUserPreset ("B"));
    writePresetFile ("A", "<CINDRAL/>");

    ASSERT_TRUE (presets.loadUserPreset ("A"));
    // "B" held 25 until now, so this index is right only if the load rescanned the folder before
    // looking the name up.
    EXPECT_EQ (presets.getCurrentIndex(), 25);
    EXPECT_EQ (presets.getUserPresetNames(), juce::StringArray ("A", "B"));
}

TEST_F (PresetStore, DeletingTheCurrentPresetKeepsItsNameUntilAnotherLoads)
{
    ASSERT_TRUE (presets.saveUserPreset ("Gone"));

    EXPECT_TRUE (presets.deleteUserPreset ("Gone"));
    EXPECT_FALSE (presetFile ("Gone").exists());
    EXPECT_TRUE (presets.getUserPresetNames().isEmpty());
    // The sound is still the deleted preset's, so name and index stay, even though the list is
    // empty and 25 no longer points at an entry.
    EXPECT_EQ (presets.getCurrentName(), "Gone");
    EXPECT_EQ (presets.getCurrentIndex(), 25);

    // JUCE's File::deleteFile reports success for a file that does not exist, so this refusal has
    // to come from the preset code.
    EXPECT_FALSE (presets.deleteUserPreset ("Gone"));
}

TEST_F (PresetStore, BrokenFilesAreRefusedAndChangeNothing)
{
    writePresetFile ("Text", "this is not xml");
    writePresetFile ("Empty", "");
    // A folder named "Folder.cindral", which a check for mere existence would accept as a preset.
    ASSERT_TRUE (presetFile ("Folder").createDirectory());
    presets.loadFactoryPreset (3);
    setPlain (param::zovaz, 33.0f);
    const auto before = allPlainValues();

    for (const auto* name : { "Text", "Empty", "Folder", "Missing" })
    {
        EXPECT_FALSE (presets.loadUserPreset (name)) << name;
        EXPECT_EQ (allPlainValues(), before) << name;
        EXPECT_EQ (presets.getCurrentName(), "Well Done") << name;
        EXPECT_EQ (presets.getCurrentIndex(), 3) << name;
    }

    EXPECT_FALSE (presets.deleteUserPreset ("Folder"));
    EXPECT_TRUE (presetFile ("Folder").isDirectory());
}

/** For its lifetime, no file this process writes may grow beyond a few bytes, as on a disk with
    almost no room left: a write that would go past that is cut short. */
class ScopedNearlyFullDisk
{
public:
    // The signal is ignored before the limit is lowered, so no write can meet the limit while the
    // signal is still deadly. Both settings apply to the whole process, so an instance should
    // enclose the save and nothing else.
    ScopedNearlyFullDisk()
        : previousSignalHandler (std::signal (SIGXFSZ, SIG_IGN)) // a write starting at the limit would end the process
    {
        getrlimit (RLIMIT_FSIZE, &previousLimit);
        // Only the soft limit is lowered. The hard one is kept, because a process without
        // privileges could not raise it again in the destructor.
        const rlimit nearlyFull { kRoomLeftInBytes, previousLimit.rlim_max };
        setrlimit (RLIMIT_FSIZE, &nearlyFull);
    }

    ~ScopedNearlyFullDisk()
    {
        // Undone in reverse: the limit goes first, while the signal is still ignored.
        setrlimit (RLIMIT_FSIZE, &previousLimit);
        std::signal (SIGXFSZ, previousSignalHandler);
    }

private:
    // Enough for the 40 bytes of the XML declaration line but not for an element per parameter, so
    // the write starts well and fails midway.
    static constexpr rlim_t kRoomLeftInBytes = 100;

    void (*previousSignalHandler) (int);
    rlimit previousLimit {};
};

// A save that cannot be written completely leaves the preset of that name as it was, and the bar
// goes on naming what plays: the name, index and mark stay.
TEST_F (PresetStore, AFailedSaveKeepsTheOldFileAndTheCurrentPreset)
{
    setPlain (param::zovaz, 10.0f);
    ASSERT_TRUE (presets.saveUserPreset ("Keep"));
    const auto keptFile = presetFile ("Keep").loadFileAsString();
    // Creating the inner file also creates "Blocked.cindral" as a folder around it. With content
    // inside, it is neither a file to overwrite nor an empty folder that a simple delete would
    // remove.
    ASSERT_TRUE (presetFile ("Blocked").getChildFile ("inside").create());
    const auto blockedContent = presetFile ("Blocked").findChildFiles (juce::File::findFilesAndDirectories, true);

    presets.loadFactoryPreset (3);
    // Differs from the 10 in the kept file, so a save that got through would change its text.
    setPlain (param::zovaz, 60.0f);

    struct Case
    {
        const char* what;
        std::function<bool()> save;
    };

    // The limit lasts only for the lambda's own scope. It is lifted before the checks run, so that
    // they can report to a log file.
    const Case cases[] {
        { "the disk fills", [this] { ScopedNearlyFullDisk disk; return presets.saveUserPreset ("Keep"); } },
        { "a folder in the way", [this] { return presets.saveUserPreset ("Blocked"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Set afresh for each case, with the dirty mark on, so that the second case does not
        // depend on what the first left behind.
        presets.setPresetInfo (3, "Well Done", true);
        EXPECT_FALSE (c.save());

        EXPECT_EQ (presets.getCurrentName(), "Well Done");
        EXPECT_EQ (presets.getCurrentIndex(), 3);
        EXPECT_TRUE (presets.isDirty());
        EXPECT_EQ (presetFile ("Keep").loadFileAsString(), keptFile);
        EXPECT_EQ (presetFile ("Blocked").findChildFiles (juce::File::findFilesAndDirectories, true), blockedContent);
        // The two are the file "Keep.cindral" and the folder "Blocked.cindral". The folder is not
        // a preset, so the list below holds one name.
        EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "no temporary file is left";
        EXPECT_EQ (presets.getUserPresetNames(), juce::StringArray ("Keep"));
    }
}

TEST_F (PresetStore, HostileNamesAreRefusedAndNothingOutsideIsTouched)
{
    // Placed one level above the presets folder, just where "../victim" plus the extension would
    // lead. Its zovaz of 99 would show in the parameters if it were loaded.
    const auto victim = madeFolder().getParentDirectory().getChildFile ("victim.cindral");
    ASSERT_TRUE (victim.replaceWithText ("<CINDRAL><PARAM id=\"zovaz\" value=\"99\"/></CINDRAL>"));
    const auto before = allPlainValues();

    // The extension is cut off because the manager works with bare names; left on, the path would
    // not lead to the file.
    const juce::String absoluteVictim = victim.getFullPathName().upToLastOccurrenceOf (".", false, false);
    // Covers the empty name, relative and absolute paths, and characters that Linux allows in file
    // names but Windows does not, which are refused here as well.
    for (const auto& name : { juce::String(), juce::String ("."), juce::String (".."), juce::String ("../victim"),
                              juce::String ("a/b"), juce::String ("a\\b"), juce::String ("C:evil"),
                              juce::String ("star*"), juce::String ("what?"), juce::String ("\"quoted\""),
                              juce::String ("<tag>"), juce::String ("pipe|"), absoluteVictim })
    {
        EXPECT_FALSE (presets.saveUserPreset (name)) << name;
        EXPECT_FALSE (presets.loadUserPreset (name)) << name;
        EXPECT_FALSE (presets.deleteUserPreset (name)) << name;
    }

    EXPECT_EQ (allPlainValues(), before);
    EXPECT_EQ (presets.getCurrentName(), "Init");
    EXPECT_TRUE (victim.existsAsFile());
    // Equality with this one file shows both that it survived and that no save created another
    // beside it.
    EXPECT_EQ (filesOutsideTheFolder(), juce::Array<juce::File> (victim));
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (PresetStore, UnusualButPlainNamesStayInsideTheFolder)
{
    // Each is close to something special without being it: "~" starts a home path, ".." alone is
    // the parent folder, and the trailing space must not be trimmed. The last needs fromUTF8, as a
    // juce::String made from a plain char pointer expects ASCII.
    for (const auto* name : { "~Warm", "..Dots", "Trailing ", "Ünïcödé" })
    {
        ASSERT_TRUE (presets.saveUserPreset (juce::String::fromUTF8 (name))) << name;
        EXPECT_TRUE (presetFile (juce::String::fromUTF8 (name)).existsAsFile()) << name;
        EXPECT_TRUE (presets.loadUserPreset (juce::String::fromUTF8 (name))) << name;
    }

    EXPECT_EQ (presets.getUserPresetNames().size(), 4);
    EXPECT_TRUE (filesOutsideTheFolder().isEmpty());
}

TEST_F (PresetStore, ADocumentTypeInAPresetCannotReadOtherFiles)
{
    const auto outside = home.getFolder().getChildFile ("outside.dtd");
    // If the parser fetched this external file, the entity would expand to 77 and zovaz would show
    // it.
    ASSERT_TRUE (outside.replaceWithText ("<!ENTITY secret \"77\">"));
    writePresetFile ("Entity", "<!DOCTYPE CINDRAL SYSTEM \"" + outside.getFullPathName() + "\">"
                               "<CINDRAL><PARAM id=\"zovaz\" value=\"&secret;\"/></CINDRAL>");
    presets.refreshUserPresets();

    // The result is left open: refusing the file and loading it without the entity are both
    // acceptable, as long as 77 does not arrive.
    presets.loadUserPreset ("Entity");
    EXPECT_NE (plain (param::zovaz), 77.0f);
}

/** The level of the last of a few blocks of a test signal played through the processor, or NaN
    when any output sample was not finite. */
double levelAfterPlaying (CindralProcessor& processor)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512, kBlocks = 16;

    processor.prepareToPlay (kRate, kBlock);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    double level = 0.0;

    for (int b = 0; b < kBlocks; ++b)
    {
        // The sample index runs on across blocks (block 1 starts at 512), so the signal has no
        // jump at block edges.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (ch, i, test::testSignal (b * kBlock + i, ch, kRate));

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return std::numeric_limits<double>::quiet_NaN();

        // Overwritten in each round, so the returned level comes from the last block, after 7680
        // samples or 160 ms of lead-in. It is taken from the first channel, while both are checked
        // for finite samples.
        level = buffer.getRMSLevel (0, 0, kBlock);
    }

    processor.releaseResources();
    return level;
}

// A preset file may be edited by hand or come from someone else: whatever its values hold, every
// parameter ends up finite and legal, and the effect still sounds.
TEST_F (PresetStore, IllegalValuesGiveTheDefaultOrTheNearestLimit)
{
    struct Case
    {
        const char* text;
        float freqHz;       // float, 80..12000, default 1000
        float oversample;   // choice of three, default "4x"
        float autoGain;     // switch, default on
    };

    // Text that is not a complete finite number gives the default: "12abc" is not read as 12, and
    // "1e999" overflows to infinity. Finite numbers are clamped and then snapped, so 1e30 gives
    // 12000 Hz, and 1.6 gives 80 Hz, choice 2 and a switch that is on.
    const Case cases[] {
        { "nan",   1000.0f,  1.0f, 1.0f }, { "inf",   1000.0f,  1.0f, 1.0f },
        { "-inf",  1000.0f,  1.0f, 1.0f }, { "1e999", 1000.0f,  1.0f, 1.0f },
        { "",      1000.0f,  1.0f, 1.0f }, { "abc",   1000.0f,  1.0f, 1.0f },
        { "12abc", 1000.0f,  1.0f, 1.0f }, { "1e30",  12000.0f, 2.0f, 1.0f },
        { "-1e30", 80.0f,    0.0f, 0.0f }, { "-40",   80.0f,    0.0f, 0.0f },
        { "1.6",   80.0f,    2.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        juce::String file ("<CINDRAL>");
        // The same text goes to all parameters at once, so the sound check below meets them all at
        // a limit or default together.
        for (const auto& entry : kParamSpecs)
            file << "<PARAM id=\"" << entry.id << "\" value=\"" << c.text << "\"/>";
        writePresetFile ("Spoilt", file + "</CINDRAL>");

        // None of these is the default, so a row expecting 1000, 1 and 1 fails if the bad value
        // was merely skipped and the old one kept.
        setPlain (param::freq, 5000.0f);
        setPlain (param::oversample, 0.0f);
        setPlain (param::autoGain, 0.0f);
        ASSERT_TRUE (presets.loadUserPreset ("Spoilt")) << c.text;

        for (int i = 0; i < kNumParameters; ++i)
        {
            const auto& range = parameter (i).getNormalisableRange();
            const auto value = plain (i);
            // Being in range is not enough: a value that snapping would still move lies between
            // two steps of its parameter.
            EXPECT_TRUE (std::isfinite (value) && value >= range.start && value <= range.end
                         && value == range.snapToLegalValue (value))
                << c.text << ", " << kParamSpecs[(size_t) i].id << " = " << value;
        }

        EXPECT_NEAR (plain (param::freq), c.freqHz, 0.01f) << c.text;
        EXPECT_EQ (plain (param::oversample), c.oversample) << c.text;
        EXPECT_EQ (plain (param::autoGain), c.autoGain) << c.text;
        // Also fails when the output was not finite, because a comparison with NaN is false.
        EXPECT_GT (levelAfterPlaying (processor), 1.0e-3) << c.text;
    }
}

// The preset bar saves over a listed preset by passing the list's own entry, and the save
// rescans that list; the address sanitizer build shows any read of the old one.
TEST_F (PresetStore, ListedNamesMayBePassedStraightFromTheList)
{
    setPlain (param::zovaz, 10.0f);
    ASSERT_TRUE (presets.saveUserPreset ("Listed"));
    ASSERT_TRUE (presets.saveUserPreset ("Other"));
    setPlain (param::zovaz, 70.0f);

    // Entry 0 is "Listed", as the list is sorted. The reference points into the very array that
    // the rescan replaces, so the name must stay usable until the save is done with it.
    ASSERT_TRUE (presets.saveUserPreset (presets.getUserPresetNames().getReference (0)));
    EXPECT_EQ (presets.getCurrentName(), "Listed");
    EXPECT_EQ (presets.getCurrentIndex(), 25);

    setPlain (param::zovaz, 0.0f);
    ASSERT_TRUE (presets.loadUserPreset (presets.getUserPresetNames().getReference (0)));
    EXPECT_NEAR (plain (param::zovaz), 70.0f, 1.0e-3f);

    ASSERT_TRUE (presets.deleteUserPreset (presets.getUserPresetNames().getReference (1)));
    EXPECT_EQ (presets.getUserPresetNames(), juce::StringArray ("Listed"));
}

TEST_F (PresetStore, SteppingWrapsOverTheFactoryBank)
{
    // Starts from index 0. Without user presets there are 25 entries, so one step back wraps to
    // 24.
    presets.loadPreviousPreset();
    EXPECT_EQ (presets.getCurrentIndex(), 24);
    EXPECT_EQ (presets.getCurrentName(), "Machine Room");

    presets.loadNextPreset();
    EXPECT_EQ (presets.getCurrentIndex(), 0);
    presets.loadNextPreset();
    EXPECT_EQ (presets.getCurrentName(), "Light Toast");
}

TEST_F (PresetStore, SteppingWalksIntoTheUserPresets)
{
    writePresetFile ("U2", "<CINDRAL/>");
    writePresetFile ("U1", "<CINDRAL/>");
    presets.refreshUserPresets();
    // 25 factory presets and two user presets, with "U1" at 25 and "U2" at 26 despite being
    // written the other way round.
    ASSERT_EQ (presets.getNumPresets(), 27);

    struct Step { bool forward; int index; const char* name; };
    // Each step starts where the one before ended, beginning at index 0, so the rows cannot be
    // reordered. They cross the border between factory and user presets and the wrap at the end,
    // once in each direction.
    const Step steps[] {
        { false, 26, "U2" }, { false, 25, "U1" }, { false, 24, "Machine Room" },
        { true, 25, "U1" },  { true, 26, "U2" },  { true, 0, "Off" },
    };

    for (const auto& step : steps)
    {
        step.forward ? presets.loadNextPreset() : presets.loadPreviousPreset();
        EXPECT_EQ (presets.getCurrentIndex(), step.index) << step.name;
        EXPECT_EQ (presets.getCurrentName(), step.name);
    }
}

TEST_F (PresetStore, ChangesReachOnChange)
{
    int calls = 0;
    presets.onChange = [&calls] { ++calls; };

    presets.loadFactoryPreset (2);
    ASSERT_TRUE (presets.saveUserPreset ("Saved"));
    ASSERT_TRUE (presets.loadUserPreset ("Saved"));
    presets.randomize();
    // One call per operation: the save also rescans the list and changes the current preset, yet
    // it notifies once.
    EXPECT_EQ (calls, 4);

    // A refused name changes nothing, so listeners are not called.
    EXPECT_FALSE (presets.saveUserPreset ("a/b"));
    EXPECT_EQ (calls, 4);
}

} // namespace
} // namespace cindral::test
