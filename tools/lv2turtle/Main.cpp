// cindral-lv2-turtle: corrects the turtle JUCE 7.0.5's LV2 generator writes into the bundle.
//
// cindral-lv2-turtle BUNDLE
//
// The generator declares a choice parameter's range in items (0 .. N-1) but writes its labelled
// values (lv2:scalePoint) on a 0..1 scale, so a host's menu selects the wrong item; it also gives
// the plug-in no class beyond lv2:Plugin, an empty mailbox that hosts read as the file's own
// address, and no version, so hosts list the plug-in without a number. Each labelled value is
// rewritten to its item index once its label is checked against the parameter table; anything
// that does not look as expected stops the build.

#include "shared/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <iostream>

namespace
{

struct Failure
{
    juce::String message;
};

const juce::String kPluginClass = "lv2:DistortionPlugin";

juce::String readOrFail (const juce::File& file)
{
    if (! file.existsAsFile())
        throw Failure { "no " + file.getFullPathName() };
    return file.loadFileAsString();
}

void writeIfChanged (const juce::File& file, const juce::String& before, const juce::String& after)
{
    if (after != before && ! file.replaceWithText (after, false, false, "\n"))
        throw Failure { "cannot write " + file.getFullPathName() };
}

/** The statement about one parameter: from its subject line to the full stop ending it. */
juce::Range<int> parameterStatement (const juce::String& turtle, const juce::String& id)
{
    const auto subject = "\nplug:" + id + "\n";
    const auto start = turtle.indexOf (subject);
    const auto end = start < 0 ? -1 : turtle.indexOf (start, " .\n");
    if (end < 0)
        throw Failure { "dsp.ttl has no statement for parameter " + id };
    return { start, end };
}

void expectProperty (const juce::String& statement, const juce::String& id, const juce::String& property)
{
    if (! statement.contains ("\t" + property + " ") && ! statement.contains ("\t" + property + "\t"))
        throw Failure { "parameter " + id + " does not say '" + property + "'" };
}

/** Rewrites every rdf:value of a choice's scale points to the index of the item its label names. */
juce::String correctChoice (const juce::String& statement, const cindral::ParamSpec& entry)
{
    const auto items = cindral::getChoiceList (entry.choiceList);
    const juce::String id (entry.id);
    expectProperty (statement, id, "lv2:minimum 0");
    expectProperty (statement, id, "lv2:maximum " + juce::String (items.size() - 1));

    const juce::String labelKey ("rdfs:label \""), valueKey ("rdf:value ");
    juce::String corrected;
    int from = 0, index = 0;
    for (auto value = statement.indexOf (valueKey); value >= 0; value = statement.indexOf (value + 1, valueKey))
    {
        const auto textStart = statement.substring (0, value).lastIndexOf (labelKey) + labelKey.length();
        const auto text = statement.substring (textStart, statement.indexOf (textStart, "\""));
        if (index >= items.size() || text != items[index])
            throw Failure { "parameter " + id + ": labelled value '" + text + "' where the table has '" + items[index] + "'" };

        const auto number = value + valueKey.length();
        corrected << statement.substring (from, number) << index;
        from = statement.indexOf (number, " ;");
        ++index;
    }

    if (index != items.size())
        throw Failure { "parameter " + id + " labels " + juce::String (index) + " of its " + juce::String (items.size()) + " items" };

    return corrected + statement.substring (from);
}

juce::String withPluginClass (const juce::String& turtle, const juce::String& nextProperty, const juce::String& fileName)
{
    const auto generated = "\ta lv2:Plugin ;\n\t" + nextProperty;
    if (turtle.contains ("\ta lv2:Plugin , " + kPluginClass + " ;\n"))
        return turtle;
    if (! turtle.contains (generated))
        throw Failure { fileName + " does not declare the plug-in as expected" };
    return turtle.replace (generated, "\ta lv2:Plugin , " + kPluginClass + " ;\n\t" + nextProperty);
}

/** LV2 versions a plug-in by its minor and micro numbers; the major one is part of its URI. */
juce::String withVersion (const juce::String& turtle)
{
    if (turtle.contains ("lv2:minorVersion"))
        return turtle;

    const auto name = juce::String ("\tdoap:name \"") + JucePlugin_Name + "\" ;\n";
    if (! turtle.contains (name))
        throw Failure { "dsp.ttl does not name the plug-in as expected" };

    const auto numbers = juce::StringArray::fromTokens (JucePlugin_VersionString, ".", {});
    if (numbers.size() != 3)
        throw Failure { juce::String ("the version ") + JucePlugin_VersionString + " is not major.minor.micro" };

    return turtle.replace (name, name + "\tlv2:minorVersion " + numbers[1] + " ;\n"
                                      + "\tlv2:microVersion " + numbers[2] + " ;\n");
}

void correctBundle (const juce::File& bundle)
{
    const auto dspFile = bundle.getChildFile ("dsp.ttl");
    const auto dsp = readOrFail (dspFile);
    auto corrected = dsp;

    for (const auto& entry : cindral::kParamSpecs)
    {
        if (entry.kind != cindral::ParamKind::Choice)
            continue;

        const auto range = parameterStatement (corrected, entry.id);
        corrected = corrected.replaceSection (range.getStart(), range.getLength(),
                                              correctChoice (corrected.substring (range.getStart(), range.getEnd()), entry));
    }

    corrected = withVersion (withPluginClass (corrected, "doap:name", "dsp.ttl").replace ("\t\tfoaf:mbox <> ;\n", ""));
    writeIfChanged (dspFile, dsp, corrected);

    const auto manifestFile = bundle.getChildFile ("manifest.ttl");
    const auto manifest = readOrFail (manifestFile);
    writeIfChanged (manifestFile, manifest, withPluginClass (manifest, "lv2:binary", "manifest.ttl"));
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: cindral-lv2-turtle BUNDLE" << std::endl;
        return 2;
    }

    try
    {
        correctBundle (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
        return 0;
    }
    catch (const Failure& failure)
    {
        std::cerr << "cindral-lv2-turtle: " << failure.message << std::endl;
        return 1;
    }
}
