// The search for an avatar's skeleton root under a game object: path hashes,
// hierarchy and flat scores, and the choice of the best candidate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/Director/Human/AvatarRootSearch.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Animator/Support/RigBuilder.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
uint32_t RootSearchHash(const char* path)
{
    return ComputeNameHash(path);
}

// A skeleton "" -> Hips -> {Spine -> Chest, LeftLeg, RightLeg}, its IDs the
// path hashes below the root, its name IDs the hashes of the names.
struct RootSearchSkeleton
{
    rig_builder::Rig rig{{-1, 0, 1, 2, 1, 1},
                         {0u, RootSearchHash("Hips"), RootSearchHash("Hips/Spine"), RootSearchHash("Hips/Spine/Chest"),
                          RootSearchHash("Hips/LeftLeg"), RootSearchHash("Hips/RightLeg")}};
    kinovar::BlobArray<uint32_t> names;

    RootSearchSkeleton()
    {
        const char* const nodeNames[] = {"", "Hips", "Spine", "Chest", "LeftLeg", "RightLeg"};
        kinovar::ResizeBlobArray(names, 6, &rig.blocks());
        for (uint32_t i = 0; i < 6; ++i)
            names[i] = RootSearchHash(nodeNames[i]);
    }
};

class AvatarRootSearchTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Before = LiveInstanceIDs(); }
    void TearDown() override { DestroyObjectsCreatedSince(m_Before); }

    Transform& Node(const char* name, Transform* parent)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        if (parent != nullptr)
            go->GetTransform().SetParent(parent);
        return go->GetTransform();
    }
    // A model root "Model" whose Hips children come in the order given.
    Transform& Model(Transform* parent, const std::vector<const char*>& hipsChildren, const char* name = "Model")
    {
        Transform& model = Node(name, parent);
        Transform& hips = Node("Hips", &model);
        for (const char* child : hipsChildren)
        {
            Transform& t = Node(child, &hips);
            if (std::string(child) == "Spine")
                Node("Chest", &t);
        }
        return model;
    }

    RootSearchSkeleton skeleton;

private:
    std::vector<InstanceID> m_Before;
};
}

TEST_F(AvatarRootSearchTest, PathHashesContinueTheParentsStateWithASlash)
{
    const uint32_t hips = AppendPathHash(BeginHashState(), "Hips");
    EXPECT_EQ(3738240529u, EndHashState(hips));
    EXPECT_EQ(2351022798u, EndHashState(AppendPathHash(hips, "Spine")));
    EXPECT_EQ(RootSearchHash("Hips/Spine"), EndHashState(AppendPathHash(hips, "Spine")));
}

TEST_F(AvatarRootSearchTest, HierarchyMatchesCountEveryNodeFoundBelowTheCandidate)
{
    Transform& inOrder = Model(nullptr, {"Spine", "LeftLeg", "RightLeg"});
    EXPECT_EQ(5, kinovar::CountHierarchyMatches(inOrder, skeleton.rig.skeleton(), 0, BeginHashState()));
    // Children stored in another order are found by wrapping round.
    Transform& shuffled = Model(nullptr, {"RightLeg", "Spine", "Other", "LeftLeg"});
    EXPECT_EQ(5, kinovar::CountHierarchyMatches(shuffled, skeleton.rig.skeleton(), 0, BeginHashState()));
    uint32_t state = 0;
    Transform& hips = shuffled.GetChild(0);
    EXPECT_EQ(&hips.GetChild(3), kinovar::FindMatchingChild(hips, AppendPathHash(BeginHashState(), "Hips"),
                                                            RootSearchHash("Hips/LeftLeg"), 2, state));
    EXPECT_EQ(RootSearchHash("Hips/LeftLeg"), EndHashState(state));
    EXPECT_EQ(nullptr, kinovar::FindMatchingChild(hips, BeginHashState(), RootSearchHash("Hips/Nothing"), 0, state));
    // Missing bones simply count less.
    Transform& partial = Model(nullptr, {"LeftLeg"});
    EXPECT_EQ(2, kinovar::CountHierarchyMatches(partial, skeleton.rig.skeleton(), 0, BeginHashState()));
}

TEST_F(AvatarRootSearchTest, FlatMatchesCountChildNamesAgainstNameIDs)
{
    Transform& root = Node("Root", nullptr);
    Node("Hips", &root);
    Node("Spine", &root);
    Node("Unknown", &root);
    EXPECT_EQ(2, kinovar::CountFlatMatches(root, 6, skeleton.names));
    // Only the first node count entries are read.
    EXPECT_EQ(1, kinovar::CountFlatMatches(root, 2, skeleton.names));
}

TEST_F(AvatarRootSearchTest, TheBestCandidateWinsAndTheEarlierOneATie)
{
    const kinovar::Skeleton& s = skeleton.rig.skeleton();
    // The model sits below the Animator's object: found there.
    Transform& animator = Node("Character", nullptr);
    Node("Props", &animator);
    Transform& model = Model(&animator, {"Spine", "LeftLeg", "RightLeg"});
    EXPECT_EQ(&model, kinovar::FindAvatarRoot(s, skeleton.names, animator, true));

    // A tie: the earlier in pre-order; a strictly better later one replaces.
    Transform& tie = Node("Tie", nullptr);
    Transform& first = Model(&tie, {"LeftLeg"}, "First");
    Model(&tie, {"RightLeg"}, "Second");
    EXPECT_EQ(&first, kinovar::FindAvatarRoot(s, skeleton.names, tie, true));
    Transform& better = Model(&tie, {"Spine", "RightLeg"}, "Third");
    EXPECT_EQ(&better, kinovar::FindAvatarRoot(s, skeleton.names, tie, true));

    // The start itself as the skeleton root is the first candidate and stays
    // against equal scores below it.
    Transform& self = Model(nullptr, {"Spine", "LeftLeg", "RightLeg"});
    Model(&self.GetChild(0), {"Spine", "LeftLeg", "RightLeg"}, "Inner");
    EXPECT_EQ(&self, kinovar::FindAvatarRoot(s, skeleton.names, self, true));

    // No match: null (the Animator then binds its own transform).
    Transform& none = Node("Empty", nullptr);
    Node("Nothing", &none);
    EXPECT_EQ(nullptr, kinovar::FindAvatarRoot(s, skeleton.names, none, true));

    // Without a hierarchy the flat names decide: the parent of most bones.
    Transform& flat = Node("Flat", nullptr);
    Transform& holder = Node("Holder", &flat);
    Node("Hips", &holder);
    Node("Spine", &holder);
    EXPECT_EQ(&holder, kinovar::FindAvatarRoot(s, skeleton.names, flat, false));
}
