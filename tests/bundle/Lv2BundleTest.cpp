// The built LV2 bundle as a host's loader library (lilv) reads it, checked against the
// parameter table: what a host's menus offer must be what the plug-in does.

#include "shared/ParameterTable.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>

#include <map>
#include <memory>

namespace
{

// unique_ptr calls its deleter only for a non-null pointer, so a lookup that finds nothing can be
// held in a Node as well.
struct NodeDeleter
{
    void operator() (LilvNode* node) const { lilv_node_free (node); }
};
using Node = std::unique_ptr<LilvNode, NodeDeleter>;

struct NodesDeleter
{
    void operator() (LilvNodes* nodes) const { lilv_nodes_free (nodes); }
};
using Nodes = std::unique_ptr<LilvNodes, NodesDeleter>;

struct WorldDeleter
{
    void operator() (LilvWorld* world) const { lilv_world_free (world); }
};

// Loads the bundle into a fresh lilv world for each test. The bundle has to be loaded before the
// plug-in is looked up by URI, and the lookup comes before its data files are read, so a bundle
// without the plug-in stops the test with a message naming both.
class Lv2Bundle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // lilv expects a bundle's URI to end in a slash, hence the one appended to the path.
        const Node bundle (lilv_new_file_uri (world.get(), nullptr, CINDRAL_LV2_BUNDLE "/"));
        lilv_world_load_bundle (world.get(), bundle.get());
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), pluginUri.get());
        ASSERT_NE (plugin, nullptr) << CINDRAL_LV2_URI << " not in " << CINDRAL_LV2_BUNDLE;

        // The manifest names the plug-in's data files; a host reads them once it uses the plug-in.
        ASSERT_GT (lilv_world_load_resource (world.get(), pluginUri.get()), 0);
    }

    Node uri (const char* text) const { return Node (lilv_new_uri (world.get(), text)); }

    // The caller owns the returned node, which is null when the subject has no such property. The
    // temporary predicate node lives until the end of the full expression, long enough for the
    // call.
    Node property (const LilvNode* subject, const char* predicate) const
    {
        return Node (lilv_world_get (world.get(), subject, uri (predicate).get(), nullptr));
    }

    /** The parameters the host may write, by parameter id. */
    std::map<juce::String, const LilvNode*> writableParameters()
    {
        // The map returned below holds bare pointers into this collection, so it is kept in a
        // member. Calling the method again replaces the collection and leaves the pointers of an
        // earlier map dangling.
        writable.reset (lilv_world_find_nodes (world.get(), pluginUri.get(), uri (LV2_PATCH__writable).get(), nullptr));
        std::map<juce::String, const LilvNode*> result;
        LILV_FOREACH (nodes, i, writable.get())
        {
            const auto* node = lilv_nodes_get (writable.get(), i);
            // The id is what follows the last colon of the parameter's URI. Two URIs ending in the
            // same id would share one entry, and the map would come out smaller.
            result[juce::String (lilv_node_as_uri (node)).fromLastOccurrenceOf (":", false, false)] = node;
        }
        return result;
    }

    // Declared first because pluginUri is made from it. Members are destroyed in reverse order, so
    // the nodes are freed before their world.
    std::unique_ptr<LilvWorld, WorldDeleter> world { lilv_world_new() };
    const Node pluginUri { uri (CINDRAL_LV2_URI) };
    Nodes writable;
    const LilvPlugin* plugin = nullptr;
};

TEST_F (Lv2Bundle, DeclaresADistortionPlugin)
{
    EXPECT_TRUE (lilv_world_ask (world.get(), pluginUri.get(), uri (LILV_NS_RDF "type").get(),
                                 uri (LV2_CORE__DistortionPlugin).get()));
}

TEST_F (Lv2Bundle, DeclaresTheBuildsVersion)
{
    // The major number is part of the plug-in's URI in LV2; the bundle states the other two.
    const auto version = juce::StringArray::fromTokens (JucePlugin_VersionString, ".", {});
    EXPECT_EQ (lilv_node_as_int (property (pluginUri.get(), LV2_CORE__minorVersion).get()), version[1].getIntValue());
    EXPECT_EQ (lilv_node_as_int (property (pluginUri.get(), LV2_CORE__microVersion).get()), version[2].getIntValue());
}

TEST_F (Lv2Bundle, EveryLabelledValueIsTheIndexOfTheItemItNames)
{
    const auto parameters = writableParameters();
    // The loop below looks parameters up by the table's ids and would not notice a surplus one in
    // the bundle; the count does.
    ASSERT_EQ (parameters.size(), (size_t) cindral::kNumParameters);

    for (const auto& entry : cindral::kParamSpecs)
    {
        const auto it = parameters.find (entry.id);
        ASSERT_NE (it, parameters.end()) << entry.id;
        const auto* parameter = it->second;

        // A switch is treated as a choice of two items, OFF at 0 and ON at 1. Other kinds get an
        // empty list, so they must have no scale points, and their range is not checked here.
        const auto items = entry.kind == cindral::ParamKind::Choice ? cindral::getChoiceList (entry.choiceList)
                         : entry.kind == cindral::ParamKind::Bool   ? juce::StringArray { "OFF", "ON" }
                                                                    : juce::StringArray();
        const Nodes points (lilv_world_find_nodes (world.get(), parameter, uri (LV2_CORE__scalePoint).get(), nullptr));
        ASSERT_EQ (lilv_nodes_size (points.get()), (unsigned) items.size()) << entry.id;
        if (items.isEmpty())
            continue;

        EXPECT_EQ (lilv_node_as_float (property (parameter, LV2_CORE__minimum).get()), 0.0f) << entry.id;
        EXPECT_EQ (lilv_node_as_float (property (parameter, LV2_CORE__maximum).get()), (float) (items.size() - 1)) << entry.id;

        juce::StringArray labelled;
        LILV_FOREACH (nodes, i, points.get())
        {
            const auto* point = lilv_nodes_get (points.get(), i);
            const juce::String label (lilv_node_as_string (property (point, LILV_NS_RDFS "label").get()));
            const auto value = lilv_node_as_float (property (point, LILV_NS_RDF "value").get());
            // indexOf gives -1 for a label that is not in the list, so an unknown label fails here
            // too.
            EXPECT_EQ (value, (float) items.indexOf (label)) << entry.id << " labels " << label;
            labelled.add (label);
        }

        // Sorted because the points need not come in list order. This comparison catches a
        // repeated label: two points both saying ON at 1 would pass the count and the index check,
        // but ON, ON is not OFF, ON.
        labelled.sort (false);
        auto expected = items;
        expected.sort (false);
        EXPECT_EQ (labelled, expected) << entry.id;
    }
}

} // namespace
