// The VST3 bundle's moduleinfo.json, which hosts read to list the plug-in without loading it,
// against what the loaded module's factory reports: a host must list what it will get.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ipluginbase.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace
{

using namespace Steinberg;

// The tests cast what this ID fetches to IPluginFactory2, so its four words must be that
// interface's own. INLINE_UID puts the bytes in the order the platform expects.
const TUID kFactory2Iid = INLINE_UID (0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

/** A class ID as moduleinfo.json writes it: its four 32-bit parts in hex. Windows stores a class
    ID as a GUID, whose first three fields are little-endian. */
juce::String cidText (const TUID cid)
{
    std::array<unsigned char, 16> bytes;
    std::memcpy (bytes.data(), cid, bytes.size());
   #if COM_COMPATIBLE
    // With COM_COMPATIBLE the bytes 50 B6 07 00, 4B F2, 0B 4C become 00 07 B6 50, F2 4B, 4C 0B,
    // which reads as 0007B650F24B4C0B. The last eight bytes are in reading order on both layouts
    // and stay as they are.
    std::reverse (bytes.begin(), bytes.begin() + 4);
    std::reverse (bytes.begin() + 4, bytes.begin() + 6);
    std::reverse (bytes.begin() + 6, bytes.begin() + 8);
   #endif
    // A group size of 0 leaves out the spaces, giving 32 digits in one run. JUCE writes hex in
    // lower case and the comparison is case-sensitive, hence the upper case.
    return juce::String::toHexString (bytes.data(), (int) bytes.size(), 0).toUpperCase();
}

/** A list as moduleinfo.json writes it, in JSON's one-line form so a difference reads plainly. */
juce::String jsonList (const juce::StringArray& items)
{
    juce::Array<juce::var> array;
    for (const auto& item : items)
        array.add (item);
    return juce::JSON::toString (array, true);
}

/** The built module, opened as a VST3 host opens it: its entry function first (ModuleEntry on
    Linux, InitDll on Windows), its exit function last. */
class LoadedModule
{
public:
    explicit LoadedModule (const juce::File& binary)
    {
        using GetFactory = IPluginFactory* (*)();
        // A library that fails to open gives a null getFactory instead of a lookup, so the
        // constructor never throws the problem at the test: it just leaves the factory null.
        auto getFactory = reinterpret_cast<GetFactory> (library.open (binary.getFullPathName())
                                                            ? library.getFunction ("GetPluginFactory") : nullptr);
        // The entry function has to succeed before the factory is asked for, and it isn't called
        // at all when the module lacks GetPluginFactory.
        if (getFactory != nullptr && enter())
            factory = getFactory();
    }

    ~LoadedModule()
    {
        // The factory's code lives in the module, so its reference is given back before the exit
        // function runs. The library itself closes later still, when the member is destroyed after
        // this body.
        if (factory != nullptr)
            factory->release();
        if (auto exit = reinterpret_cast<bool (*)()> (library.getFunction (kExitName)))
            exit();
    }

    // Null when any step of loading failed, so each test asserts on it first. The destructor
    // releases it; a test must not.
    IPluginFactory* factory = nullptr;

private:
   #if JUCE_WINDOWS
    static constexpr auto kExitName = "ExitDll";

    bool enter()
    {
        auto entry = reinterpret_cast<bool (*)()> (library.getFunction ("InitDll"));
        return entry != nullptr && entry();
    }
   #else
    static constexpr auto kExitName = "ModuleExit";

    bool enter()
    {
        auto entry = reinterpret_cast<bool (*) (void*)> (library.getFunction ("ModuleEntry"));
        return entry != nullptr && entry (library.getNativeHandle());
    }
   #endif

    juce::DynamicLibrary library;
};

/** The module file inside the built bundle (<bundle>/Contents/<architecture>/). */
juce::File moduleFile()
{
   #if JUCE_WINDOWS
    // Here the macro names the module file itself; on the other platforms it names the folder and
    // the file name is added.
    return juce::File (CINDRAL_VST3_MODULE_FILE);
   #else
    return juce::File (CINDRAL_VST3_BINARY_DIR).getChildFile ("The Cindral.so");
   #endif
}

class Vst3ModuleInfo : public ::testing::Test
{
protected:
    // From Contents/<architecture>/ this goes to the sibling Contents/Resources/. A missing or
    // unreadable file parses to a void value, which the tests catch with isObject().
    const juce::var info = juce::JSON::parse (moduleFile().getParentDirectory().getSiblingFile ("Resources")
                                                  .getChildFile ("moduleinfo.json"));
    // Googletest builds a new fixture for each test, so the module is loaded and unloaded around
    // each one.
    LoadedModule module { moduleFile() };
};

TEST_F (Vst3ModuleInfo, FactoryInfoMatchesTheLoadedFactory)
{
    ASSERT_TRUE (info.isObject()) << "no readable Contents/Resources/moduleinfo.json";
    ASSERT_NE (module.factory, nullptr);

    PFactoryInfo factoryInfo {};
    ASSERT_EQ (module.factory->getFactoryInfo (&factoryInfo), kResultOk);
    const auto written = info["Factory Info"];
    EXPECT_EQ (written["Vendor"].toString(), juce::String (factoryInfo.vendor));
    EXPECT_EQ (written["URL"].toString(), juce::String (factoryInfo.url));
    EXPECT_EQ (written["E-Mail"].toString(), juce::String (factoryInfo.email));
    // A flag absent from the JSON reads as false, so it passes only if the factory doesn't set it
    // either.
    EXPECT_EQ ((bool) written["Flags"]["Unicode"], (factoryInfo.flags & PFactoryInfo::kUnicode) != 0);
    EXPECT_EQ ((bool) written["Flags"]["Classes Discardable"], (factoryInfo.flags & PFactoryInfo::kClassesDiscardable) != 0);
    EXPECT_EQ ((bool) written["Flags"]["Component Non Discardable"], (factoryInfo.flags & PFactoryInfo::kComponentNonDiscardable) != 0);
}

TEST_F (Vst3ModuleInfo, EveryClassMatchesTheLoadedFactory)
{
    ASSERT_TRUE (info.isObject()) << "no readable Contents/Resources/moduleinfo.json";
    ASSERT_NE (module.factory, nullptr);
    IPluginFactory2* factory2 = nullptr;
    // A successful query adds a reference of its own, separate from the one LoadedModule holds,
    // which the release at the end gives back.
    ASSERT_EQ (module.factory->queryInterface (kFactory2Iid, reinterpret_cast<void**> (&factory2)), kResultOk);

    const auto* classes = info["Classes"].getArray();
    ASSERT_NE (classes, nullptr);
    // The loop uses one index for both lists, so unequal counts must stop the test here.
    ASSERT_EQ (classes->size(), factory2->countClasses());

    // Classes are paired by position, so the JSON must also keep the factory's order.
    for (int32 index = 0; index < factory2->countClasses(); ++index)
    {
        PClassInfo2 loaded {};
        ASSERT_EQ (factory2->getClassInfo2 (index, &loaded), kResultOk);
        const auto& written = classes->getReference (index);
        SCOPED_TRACE (loaded.category);

        EXPECT_EQ (written["CID"].toString(), cidText (loaded.cid));
        EXPECT_EQ (written["Category"].toString(), juce::String (loaded.category));
        EXPECT_EQ (written["Name"].toString(), juce::String (loaded.name));
        EXPECT_EQ (written["Vendor"].toString(), juce::String (loaded.vendor));
        EXPECT_EQ (written["Version"].toString(), juce::String (loaded.version));
        EXPECT_EQ (written["SDKVersion"].toString(), juce::String (loaded.sdkVersion));
        // The factory joins sub-categories with bars: "Fx|Dynamics" is split and compared as a
        // list of two, order included.
        EXPECT_EQ (juce::JSON::toString (written["Sub Categories"], true),
                   jsonList (juce::StringArray::fromTokens (loaded.subCategories, "|", {})));
        EXPECT_EQ ((int) written["Class Flags"], (int) loaded.classFlags);
        EXPECT_EQ ((int) written["Cardinality"], (int) loaded.cardinality);
        // The file's top-level version is held against every class, so all classes must carry that
        // one version.
        EXPECT_EQ (info["Version"].toString(), juce::String (loaded.version));
    }
    factory2->release();
}

} // namespace
