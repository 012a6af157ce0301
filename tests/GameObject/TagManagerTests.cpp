// The tag manager runs inside this suite's start-up (its serialization
// helpers need the class registry).
#include <gtest/gtest.h>

#include <cstdio>

#include "HierarchyTestSupport.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
// The stored layout, version 2.
struct StoredTags
{
    std::vector<std::string> tags;
    std::vector<std::string> layers;
    std::vector<SortingLayerEntry> sortingLayers;

    static const char* GetTypeString() { return "TagManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(tags, "tags", 0x800);
        transfer.Transfer(layers, "layers", 0x800);
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

// Version 1: one field per layer.
struct StoredTagsV1
{
    std::vector<std::string> tags;
    std::string layers[32];
    std::vector<SortingLayerEntry> sortingLayers;

    static const char* GetTypeString() { return "TagManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(tags, "tags");
        for (int i = 0; i < 32; ++i)
        {
            char name[64];
            // The number runs on across both prefixes instead of restarting: index 7 gives
            // "Builtin Layer 7" and index 8 gives "User Layer 8".
            std::snprintf(name, sizeof(name), i < 8 ? "Builtin Layer %d" : "User Layer %d", i);
            transfer.Transfer(layers[i], name);
        }
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

// Builds the type tree by running the value's own Transfer, so the tree describes the layout that
// value writes. ReadVersioned takes it next to the bytes. The root name is the one passed to
// WriteBytes and ReadVersioned.
template<class T>
TypeTree TreeOf(T& value)
{
    TypeTree tree;
    GenerateTypeTree(value, "TagManager", tree, 0);
    return tree;
}

class TagManagerTest : public testing::Test
{
protected:
    // Each test gets its own manager, reset before use, so tags, layers or sorting layers loaded
    // by one test can't show up in the next.
    void SetUp() override
    {
        m_Tags = static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemManager, kCreateObjectDefault));
        m_Tags->Reset();
    }
    void TearDown() override { Object::DestroySingleObject(m_Tags); }

    // Holds the built-in names at their own indices and leaves 3, 6, 7 and everything from 8 up
    // empty. These are the names the manager itself writes, so WritesBackWhatItRead can reuse the
    // list as its expected output.
    static std::vector<std::string> ThirtyTwoLayers()
    {
        std::vector<std::string> layers(32);
        layers[0] = "Default";
        layers[1] = "TransparentFX";
        layers[2] = "Ignore Raycast";
        layers[4] = "Water";
        layers[5] = "UI";
        return layers;
    }

    TagManager* m_Tags = nullptr;
};

TEST_F(TagManagerTest, BuiltInTagsAndLayers)
{
    TagManager& tags = *m_Tags;
    struct TagCase
    {
        const char* name;
        int32_t tag;
    };
    // Tag numbers have a gap at 4, and GameController (7) comes after Player (6). Names that
    // aren't registered, the empty one included, give -1.
    const TagCase cases[] = {{"Untagged", 0}, {"Respawn", 1},        {"Finish", 2},  {"EditorOnly", 3},
                             {"MainCamera", 5}, {"GameController", 7}, {"Player", 6}, {"Enemy", -1}, {"", -1}};
    for (const TagCase& c : cases)
    {
        EXPECT_EQ(c.tag, tags.StringToTag(c.name)) << c.name;
        // -1 means "no such tag" and has no name to look up; cast to uint32_t it would become
        // 4294967295.
        if (c.tag >= 0)
        {
            EXPECT_EQ(c.name, tags.TagToString(uint32_t(c.tag)));
        }
    }
    // 4 is the gap in the built-in numbers, and 20000 is the first number a project tag gets,
    // still free here. Both give an empty name.
    EXPECT_EQ("", tags.TagToString(4));
    EXPECT_EQ("", tags.TagToString(20000));

    EXPECT_EQ("Ignore Raycast", tags.LayerToString(2));
    EXPECT_EQ("", tags.LayerToString(3));
    EXPECT_EQ("UI", tags.LayerToString(5));
    // Index 3 above is in range but unnamed and just gives an empty string. 32 is the first index
    // past the end, and it must also log.
    LogCapture log;
    EXPECT_EQ("", tags.LayerToString(32));
    EXPECT_NE(std::string::npos, log.Stop().find("Layer index out of bounds"));

    ASSERT_EQ(1u, tags.GetSortingLayers().size());
    EXPECT_EQ("Default", tags.GetSortingLayers()[0].name);
    EXPECT_TRUE(tags.IsSortingLayerIDValid(0));
    EXPECT_FALSE(tags.IsSortingLayerIDValid(9));
    // An unknown ID gives index 0, the same as "Default", so only IsSortingLayerIDValid can tell
    // the two apart.
    EXPECT_EQ(0, tags.GetSortingLayerIndexFromID(9));
}

TEST_F(TagManagerTest, ReadsProjectTagsUserLayersAndSortingLayers)
{
    StoredTags stored;
    stored.tags = {"Enemy", "", "Pickup"};
    stored.layers = ThirtyTwoLayers();
    stored.layers[3] = "Hack";     // built-in indices are never taken from data
    stored.layers[8] = "Water";    // a duplicate name is logged and still stored
    stored.layers[9] = "Ground";
    stored.sortingLayers = {{"Back", 17}, {"Default", 0}, {"Front", 23}};
    const std::vector<uint8_t> bytes = WriteBytes(stored, "TagManager");

    LogCapture log;
    ReadBytes<BinaryRead>(bytes, *m_Tags);
    EXPECT_NE(std::string::npos, log.Stop().find("Default GameObject BitMask: Water already registered"));

    // Project tags are numbered from 20000 after empty entries are dropped: "Pickup" is third in
    // the data but gets 20001, not 20002.
    EXPECT_EQ(20000, m_Tags->StringToTag("Enemy"));
    EXPECT_EQ(20001, m_Tags->StringToTag("Pickup"));
    EXPECT_EQ("Pickup", m_Tags->TagToString(20001));
    EXPECT_EQ(6, m_Tags->StringToTag("Player"));
    EXPECT_EQ("", m_Tags->LayerToString(3));
    EXPECT_EQ("Water", m_Tags->LayerToString(8));
    EXPECT_EQ("Ground", m_Tags->LayerToString(9));
    // Indices count from the entry with ID 0, not from the start of the list, so layers stored
    // before "Default" are negative: Back -1, Default 0, Front 1.
    EXPECT_EQ(-1, m_Tags->GetSortingLayerIndexFromID(17));
    EXPECT_EQ(0, m_Tags->GetSortingLayerIndexFromID(0));
    EXPECT_EQ(1, m_Tags->GetSortingLayerIndexFromID(23));
    EXPECT_TRUE(m_Tags->IsSortingLayerIDValid(23));

    // Reading starts from the built-in state again.
    StoredTags other;
    other.tags = {"Boss"};
    other.layers = ThirtyTwoLayers();
    other.sortingLayers = {{"Only", 5}};
    ReadBytes<BinaryRead>(WriteBytes(other, "TagManager"), *m_Tags);
    EXPECT_EQ(-1, m_Tags->StringToTag("Enemy"));
    // "Boss" takes the number "Enemy" had, so a project tag's number depends on the data last
    // read.
    EXPECT_EQ(20000, m_Tags->StringToTag("Boss"));
    EXPECT_EQ("", m_Tags->LayerToString(9));
    // Without an entry of unique ID 0, "Default" goes in front.
    ASSERT_EQ(2u, m_Tags->GetSortingLayers().size());
    EXPECT_EQ("Default", m_Tags->GetSortingLayers()[0].name);
    EXPECT_EQ(1, m_Tags->GetSortingLayerIndexFromID(5));
}

TEST_F(TagManagerTest, WritesBackWhatItRead)
{
    StoredTags stored;
    stored.tags = {"Enemy", "", "Pickup"};
    stored.layers = ThirtyTwoLayers();
    stored.layers[12] = "Walls";
    stored.sortingLayers = {{"Back", 17}, {"Front", 23}};
    ReadBytes<BinaryRead>(WriteBytes(stored, "TagManager"), *m_Tags);

    // What is written is the cleaned-up state, not a copy of the input: the empty tag is gone and
    // "Default" stands in front of the sorting layers.
    StoredTags expected;
    expected.tags = {"Enemy", "Pickup"};
    expected.layers = stored.layers;
    expected.sortingLayers = {{"Default", 0}, {"Back", 17}, {"Front", 23}};
    const std::vector<uint8_t> written = WriteBytes(*m_Tags, "TagManager");
    // Comparing bytes covers the order and content of every field at once, and ties the manager's
    // current layout to StoredTags.
    EXPECT_EQ(WriteBytes(expected, "TagManager"), written);

    // The versioned read of the current layout gives the same object.
    TagManager* copy = static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemManager, kCreateObjectDefault));
    TypeTree tree = TreeOf(*m_Tags);
    ReadVersioned(written, tree, *copy, "TagManager");
    EXPECT_EQ(written, WriteBytes(*copy, "TagManager"));
    // TearDown destroys only m_Tags, so the second manager has to go here.
    Object::DestroySingleObject(copy);
}

TEST_F(TagManagerTest, VersionOneLayersAreSeparateFields)
{
    StoredTagsV1 stored;
    stored.tags = {"Enemy"};
    stored.layers[3] = "Hack";
    stored.layers[9] = "Ground";
    stored.sortingLayers = {{"Front", 4}};
    const std::vector<uint8_t> bytes = WriteBytes(stored, "TagManager");
    // The tree comes from the stored version 1 data, not from the manager, because it must
    // describe the bytes being read.
    TypeTree tree = TreeOf(stored);
    ReadVersioned(bytes, tree, *m_Tags, "TagManager");

    EXPECT_EQ(20000, m_Tags->StringToTag("Enemy"));
    // The data leaves layer 4 empty and names layer 3, yet the manager keeps its own "Water" and
    // an unnamed 3. Only user layers such as 9 are taken.
    EXPECT_EQ("Water", m_Tags->LayerToString(4));
    EXPECT_EQ("", m_Tags->LayerToString(3));
    EXPECT_EQ("Ground", m_Tags->LayerToString(9));
    EXPECT_EQ(1, m_Tags->GetSortingLayerIndexFromID(4));
}
}

TEST_F(TagManagerTest, AddedSortingLayersFollowTheDefaultAndRefuseTakenNamesAndIDs)
{
    ASSERT_TRUE(m_Tags->AddSortingLayer("Foreground", 7));
    EXPECT_EQ(1, m_Tags->GetSortingLayerIndexFromID(7));
    EXPECT_TRUE(m_Tags->IsSortingLayerIDValid(7));
    // Earlier messages are cleared so that the count below covers just the three refusals.
    LogCapture::Clear();
    LogCapture capture;
    // One clash per call: a taken name with a free ID, a free name with the ID just added, and a
    // free name with the ID of "Default".
    EXPECT_FALSE(m_Tags->AddSortingLayer("Foreground", 8));
    EXPECT_FALSE(m_Tags->AddSortingLayer("Back", 7));
    EXPECT_FALSE(m_Tags->AddSortingLayer("Back", 0));
    EXPECT_EQ(2u, m_Tags->GetSortingLayers().size());
    // Each refusal logs once, and the list stays at "Default" and "Foreground".
    EXPECT_EQ(3, LogCapture::Count("is not added: its name or ID is taken."));
}
