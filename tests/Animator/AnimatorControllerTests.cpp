// The controller asset: its stored form, names, behaviour ranges, the links
// through which clips and users hear of changes, clean-up, and the check
// that refuses damaged data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Director/Constant/ControllerConstant.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Animator/AnimatorTestSupport.h"
#include "tools/DataBuilder/ControllerBuilder.h"
#include "tests/Support/LogCapture.h"

namespace cb = controller_builder;

namespace
{
// Fixture that owns the engine objects a test makes. Anything passed through Keep, which includes
// what Build, NewController, User and Read return, is destroyed in TearDown, so a test may stop at
// a failed ASSERT without cleaning up first.
class AnimatorControllerTest : public ::testing::Test
{
protected:
    // What the reads log, from the set-up on.
    LogCapture m_Log;

    void SetUp() override { LogCapture::Clear(); }
    void TearDown() override
    {
        // Newest first, so a user goes before the controller it was created with, and a controller
        // before a clip made ahead of it.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            // A test may already have destroyed the object itself; its ID then finds nothing and
            // the entry is skipped.
            if (InstanceIDToObject(*it) != nullptr)
                Object::DestroySingleObject(InstanceIDToObject(*it));
        }
    }

    template<class T>
    T* Keep(T* object)
    {
        // The ID is kept instead of the pointer because a pointer to an object destroyed in the
        // middle of a test would dangle, while a stale ID can be looked up and found empty.
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    AnimatorController* Build(const cb::Controller& description, const char* name = "Controller", uint32_t clips = 0)
    {
        return Keep(cb::NewAnimatorController(description, name, clips));
    }
    AnimatorController* NewController()
    {
        return Keep(static_cast<AnimatorController*>(
            Object::Produce(kClassAnimatorController, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault)));
    }
    ControllerUser* User(RuntimeAnimatorController* controller) { return Keep(NewControllerUser(controller)); }

    // A new controller read from the bytes through a kind (0 binary, 1
    // versioned under the generated tree).
    AnimatorController* Read(std::vector<uint8_t> bytes, int kind = 0)
    {
        // Reading does not awaken the controller: no AwakeFromLoad is called here, so a test sees
        // the state straight after the transfer and calls it where it needs the clip links or the
        // animation set.
        AnimatorController* controller = NewController();
        uint8_t* block = bytes.data();
        // The source takes an array of block pointers and a block size. With the block size equal
        // to the total size there is one block, so the address of a single pointer serves as the
        // array. The bytes are a by-value copy and stay alive until the function returns.
        MemoryCacherReadBlocks source(&block, bytes.size(), bytes.size());
        if (kind == 0)
        {
            // The two branches must stay equivalent, since the tests loop over both kinds and
            // expect the same objects and the same log lines from the same bytes.
            BinaryRead transfer(0, kMemSerialization);
            transfer.GetCachedReader().InitRead(source, 0, bytes.size());
            controller->VirtualRedirectTransfer(transfer);
            transfer.GetCachedReader().End();
        }
        else
        {
            TypeTree tree;
            // The tree comes from the new controller itself, so it describes the layout the code
            // has now and the versioned read finds its fields where the writer put them.
            GenerateTypeTree(*controller, tree, 0);
            VersionedRead transfer;
            transfer.InitRead(tree.Root(), 0, bytes.size(), 0, kMemSerialization).InitRead(source, 0, bytes.size());
            TransferObjectVersioned(*controller, transfer);
            transfer.GetCachedReader().End();
        }
        return controller;
    }

private:
    std::vector<InstanceID> m_Objects;
};

std::string Refusal(const char* name, const std::string& reason)
{
    // Builds the whole sentence a refused read logs. The cases below therefore list nothing but
    // the part in brackets, and a change to the wording is made here once.
    return std::string("AnimatorController '") + name + "' has invalid data (" + reason + ") and will not play.";
}

// A controller with names, clip references and behaviour ranges stored out
// of order.
void FillLists(AnimatorController& controller)
{
    // A range entry is {{state, layer}, {start, count}} into the index list. State 5 starts at
    // slot 0, which holds behaviour 1; state 2 starts at slot 1, which holds behaviour 0. With two
    // behaviours both indices are in range, so the data passes the check on reading.
    controller.GetNameTable() = {{1, "Base Layer"}, {2, "Idle"}};
    controller.GetAnimationClips().resize_initialized(2);
    StateMachineBehaviourVectorDescription& description = controller.GetBehaviourDescriptionForEditing();
    description.m_StateMachineBehaviourRanges.entries.push_back({{5, 0}, {0, 1}});
    description.m_StateMachineBehaviourRanges.entries.push_back({{2, 0}, {1, 1}});
    description.m_StateMachineBehaviourIndices.push_back(1);
    description.m_StateMachineBehaviourIndices.push_back(0);
    controller.GetStateMachineBehaviours().resize_initialized(2);
}
}

TEST_F(AnimatorControllerTest, TheStoredFormReadsBackInBothReads)
{
    // FillLists runs after Build and resizes the clip list, so the stored controller has two clip
    // references and not the one asked for here.
    AnimatorController* source = Build(cb::MakeRingController(3), "Ring", 1);
    FillLists(*source);
    const std::vector<uint8_t> bytes = cb::WriteAnimatorController(*source);
    // The same bytes go through both reads, so a difference between the results can come from the
    // read alone.
    for (int kind : {0, 1})
    {
        SCOPED_TRACE(kind);
        AnimatorController* read = Read(bytes, kind);
        ASSERT_NE(read->GetControllerConstant(), nullptr);
        EXPECT_STREQ(read->GetName(), "Ring");
        EXPECT_EQ(read->LookupName(2), "Idle");
        const auto& ranges = read->GetBehaviourDescription().m_StateMachineBehaviourRanges.entries;
        ASSERT_EQ(ranges.size(), 2u);
        EXPECT_EQ(ranges[0].first.m_StateID, 5u) << "ranges are kept in stored order";
        // Writing the read controller again must give the same bytes, which also covers the fields
        // not compared above, such as the behaviour indices and the constant.
        EXPECT_EQ(cb::WriteAnimatorController(*read), bytes);
    }
    // Looked at after both reads: neither may log a message for valid data.
    EXPECT_TRUE(LogCapture::Messages().empty());
}

TEST_F(AnimatorControllerTest, NamesAndRangesAreLookedUpAsStored)
{
    AnimatorController* source = Build(cb::Controller{});
    FillLists(*source);
    std::vector<uint8_t> bytes = cb::WriteAnimatorController(*source);
    // The second name's key made equal to the first's.
    const std::string idle = "Idle";
    // The characters of a stored name follow a 4-byte key and a 4-byte length, so the key starts 8
    // bytes before the text. Overwriting it turns the pairs {1, "Base Layer"}, {2, "Idle"} into
    // {1, "Base Layer"}, {1, "Idle"}.
    const auto at = std::search(bytes.begin(), bytes.end(), idle.begin(), idle.end());
    ASSERT_NE(at, bytes.end());
    const uint32_t first = 1;
    std::memcpy(&*(at - 8), &first, 4);
    AnimatorController* read = Read(bytes);
    EXPECT_EQ(read->LookupName(1), "Base Layer") << "a key stored twice keeps its first string";
    // Key 2 is no longer stored after the overwrite, so it answers with an empty string just like
    // a key that was never there.
    EXPECT_EQ(read->LookupName(2), "");
    EXPECT_EQ(read->LookupName(0x12345678), "");

    // Here the ranges are added in ascending order, (2, 0) and then (2, 1), unlike in FillLists.
    // Both share state 2, so the lookup has to compare the layer too. The controller is not
    // written or read, so its empty index list does not matter.
    AnimatorController* sorted = Build(cb::Controller{});
    sorted->GetBehaviourDescriptionForEditing().m_StateMachineBehaviourRanges.entries.push_back({{2, 0}, {1, 1}});
    sorted->GetBehaviourDescriptionForEditing().m_StateMachineBehaviourRanges.entries.push_back({{2, 1}, {0, 1}});
    const StateMachineBehaviourVectorDescription& description = sorted->GetBehaviourDescription();
    ASSERT_NE(description.FindRange(2, 1), nullptr);
    // The range of (2, 1) starts at 0 and that of (2, 0) at 1, so a lookup that ignored the layer
    // and took the first entry would give 1.
    EXPECT_EQ(description.FindRange(2, 1)->m_StartIndex, 0u);
    EXPECT_EQ(description.FindRange(2, 2), nullptr) << "a pair not stored has no behaviours";
    EXPECT_EQ(description.FindRange(3, 0), nullptr);

    const AnimationClipVector copy = NewController()->CopyAnimationClipList();
    EXPECT_TRUE(copy.empty());
    // The copy carries the label of a plain array even when it is empty, not one tied to the
    // controller it came from.
    EXPECT_EQ(copy.get_memory_label(), kMemDynamicArray);
}

TEST_F(AnimatorControllerTest, DestroyingTellsEachUserOnceAfterTheConstantIsGone)
{
    AnimatorController* controller = Build(cb::MakeRingController(2));
    controller->AwakeFromLoad(kDidLoadFromDisk);
    // The animation set has to exist before the destruction, so that the test covers a controller
    // in use and not one that was merely built.
    EXPECT_NE(controller->GetAnimationSet(), nullptr);
    ControllerUser* users[2] = {User(controller), User(controller)};
    Object::DestroySingleObject(controller);
    for (ControllerUser* user : users)
    {
        EXPECT_EQ(user->notices, 1);
        // hadConstant gets one entry per notice, telling whether the controller still had its
        // constant at that moment. A single false means that the one notice came after the
        // constant was released.
        EXPECT_EQ(user->hadConstant, std::vector<bool>{false});
        EXPECT_EQ(user->users.GetSize(), 0) << "unlinked";
    }
}

TEST_F(AnimatorControllerTest, AChangedClipReachesEveryUserThroughTheClipLinks)
{
    AnimationClip* clip = Keep(static_cast<AnimationClip*>(
        Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault)));
    AnimatorController* controller = Build(cb::MakeRingController(2), "Controller", 1);
    // The clip must be in the list before AwakeFromLoad, which makes the links from the clips it
    // finds there.
    controller->GetAnimationClips()[0] = PPtr<AnimationClip>(clip);
    controller->AwakeFromLoad(kDidLoadFromDisk);
    // The second awakening is deliberate: if it added another link, the rename below would reach
    // each user twice.
    controller->AwakeFromLoad(kDidLoadFromDisk);
    ControllerUser* users[2] = {User(controller), User(controller)};
    clip->SetName("Walk");
    for (ControllerUser* user : users)
    {
        EXPECT_EQ(user->notices, 1) << "one link per clip, however often the controller awakes";
        // The constant is still there, because a changed clip leaves the controller's own data
        // alone, in contrast to the notice sent on destruction.
        EXPECT_EQ(user->hadConstant, std::vector<bool>{true});
    }
    Object::DestroySingleObject(clip);
    for (ControllerUser* user : users)
        EXPECT_EQ(user->notices, 2) << "a deleted clip too";
    // Destroying the clip also takes its link out of the controller, so no link to a dead clip is
    // left.
    EXPECT_EQ(controller->GetClipLinks().GetSize(), 0);
}

namespace
{
// One row of the table. describe changes the description before the controller is built; patch,
// which may be null, changes the built controller just before it is written. A null reason means
// that the data must be accepted.
struct RefusalCase
{
    const char* name;
    std::function<void(cb::Controller&)> describe;
    std::function<void(AnimatorController&)> patch;
    uint32_t clipCount;
    const char* reason;
};

cb::Controller OneStateWithTree(std::vector<cb::BlendNode> nodes)
{
    // Replaces the description a case was given with a ring of one state, whose single tree has
    // the given nodes. Children are named by their index in that list, with the root at 0.
    cb::Controller c = cb::MakeRingController(1);
    c.stateMachines[0].states[0].trees = {nodes};
    return c;
}
}

TEST_F(AnimatorControllerTest, DamagedDataIsRefusedWithItsReason)
{
    // Each damaged row breaks one rule and keeps the rest of its data consistent, because the
    // expected reason names a single fault.
    const std::vector<RefusalCase> cases = {
        {"a valid controller", [](cb::Controller&) {}, nullptr, 1, nullptr},
        {"a destination 30002 with 2 selectors",
         [](cb::Controller& c) {
             // Together with the next row this fixes the upper limit: with two selectors 30001 is
             // accepted and 30002, one higher, is refused.
             c.stateMachines[0].selectors.resize(2);
             c.stateMachines[0].states[0].transitions[0].destination = 30002;
         },
         nullptr, 1, "transition 0 of state 0 of state machine 0 goes to 30002 with 2 states and 2 selectors"},
        {"a destination 30001 with 2 selectors",
         [](cb::Controller& c) {
             // The transition sits on a selector this time and not on a state, so the destinations
             // of selectors pass through the check as well.
             c.stateMachines[0].selectors.resize(2);
             c.stateMachines[0].selectors[1].transitions = {{.destination = 30001}};
         },
         nullptr, 1, nullptr},
        {"a state that is not there",
         [](cb::Controller& c) { c.stateMachines[0].anyStateTransitions = {cb::Transition{.destination = 2}}; }, nullptr, 1,
         "transition 0 of any state of state machine 0 goes to 2 with 2 states and 0 selectors"},
        {"a child index equal to its parent's",
         [](cb::Controller& c) {
             // Child 0 is within the range of one node, so a plain range check would let it
             // through. It is refused because the node would be its own child and a walk down the
             // tree would not end. The one threshold matches the one child, which leaves the child
             // index as the sole fault.
             cb::BlendNode root;
             root.children = {0};
             root.thresholds = {0.0f};
             c = OneStateWithTree({root});
         },
         nullptr, 1, "node 0 of tree 0 of state 0 of state machine 0 has child 0 of 1 nodes"},
        {"a value index past its array", [](cb::Controller&) {},
         [](AnimatorController& controller) {
             // There are two defaults, so the valid indices are 0 and 1, and 2 is the first one
             // past the end. It is set in the built constant, where the description has no part
             // any more.
             controller.GetControllerConstantForEditing()->m_Values->m_ValueArray[1].m_Index = 2;
         },
         1, "value 1 of type 1 has index 2 past its 2 defaults"},
        {"a leaf clip 5 of 3 clips",
         [](cb::Controller& c) {
             // This row asks for three clips, so the valid IDs are 0 to 2.
             cb::BlendNode leaf;
             leaf.clipID = 5;
             c.stateMachines[0].states[0].trees = {{leaf}};
         },
         nullptr, 3, "node 0 of tree 0 of state 0 of state machine 0 plays clip 5 of 3"},
        {"thresholds that do not match the children",
         [](cb::Controller& c) {
             // Both leaves play clip 0, which exists, so the single threshold for two children is
             // what gets reported.
             cb::BlendNode root, leaf;
             root.children = {1, 2};
             root.thresholds = {0.0f};
             leaf.clipID = 0;
             c = OneStateWithTree({root, leaf, leaf});
         },
         nullptr, 1, "node 0 of tree 0 of state 0 of state machine 0 has 1 thresholds for 2 children"},
        {"a 2D neighbour that is no child",
         [](cb::Controller& c) {
             // With one child the per-child arrays and the pair arrays have one entry each, so
             // their sizes agree. The neighbour list names child 1, while 0 is the one valid
             // index.
             cb::BlendNode root, leaf;
             root.blendType = kinovar::kBlendFreeformCartesian2D;
             root.children = {1};
             root.positions = {Vector2f(0, 0)};
             root.magnitudes = {0.0f};
             root.pairVectors = {Vector2f(0, 0)};
             root.pairAverageMagnitudeInverses = {0.0f};
             root.neighbours = {{1}};
             leaf.clipID = 0;
             c = OneStateWithTree({root, leaf});
         },
         nullptr, 1, "node 0 of tree 0 of state 0 of state machine 0 has neighbour 1 of 1 children"},
        {"a tree index past the trees", [](cb::Controller& c) { c.stateMachines[0].states[0].treeIndices = {1}; }, nullptr, 1,
         "state 0 of state machine 0 plays tree 1 of 1"},
        {"a layer playing a missing state machine", [](cb::Controller& c) { c.layers[0].stateMachine = 1; }, nullptr, 1,
         "layer 0 plays state machine 1 of 1"},
        {"a behaviour range past the indices", [](cb::Controller&) {},
         [](AnimatorController& controller) {
             // The range starts at 0 and covers one entry, but the index list is empty: 0 + 1 is
             // past 0.
             controller.GetBehaviourDescriptionForEditing().m_StateMachineBehaviourRanges.entries.push_back({{7, 0}, {0, 1}});
         },
         1, "the behaviours of state 7 on layer 0 run past the 0 behaviour indices"},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The counts below are per case, so messages of the row before must not be left in the
        // log.
        LogCapture::Clear();
        cb::Controller description = cb::MakeRingController(2);
        c.describe(description);
        AnimatorController* source = Build(description, "Bad", c.clipCount);
        if (c.patch)
            c.patch(*source);
        // Writing does not check the data, so the damage reaches the bytes and it is the read that
        // has to find it.
        const std::vector<uint8_t> bytes = cb::WriteAnimatorController(*source);
        for (int kind : {0, 1})
        {
            AnimatorController* read = Read(bytes, kind);
            if (c.reason == nullptr)
            {
                EXPECT_NE(read->GetControllerConstant(), nullptr);
                EXPECT_TRUE(LogCapture::Messages().empty());
                continue;
            }
            EXPECT_EQ(read->GetControllerConstant(), nullptr);
            EXPECT_EQ(read->GetControllerAllocator().GetFirstBlock(), nullptr) << "the blob is released";
            // The log is not cleared between the two reads, so one message is expected after the
            // binary read and two after the versioned one. This also shows that the AwakeFromLoad
            // below adds no refusal of its own, or the second count would be 3.
            EXPECT_EQ(LogCapture::CountMessages(Refusal("Bad", c.reason)), kind + 1) << LogCapture::Text();
            read->AwakeFromLoad(kDidLoadFromDisk);
            EXPECT_EQ(read->GetClipLinks().GetSize(), 0) << "a refused controller is not awakened";
        }
    }
}

TEST_F(AnimatorControllerTest, DataPastTheStoredObjectIsRefused)
{
    AnimatorController* source = Build(cb::MakeRingController(2), "Cut", 1);
    std::vector<uint8_t> bytes = cb::WriteAnimatorController(*source);
    // Half of the bytes still hold the name, which is why the message can say "Cut", but the
    // constant is not complete.
    bytes.resize(bytes.size() / 2);
    AnimatorController* read = Read(bytes);
    EXPECT_EQ(read->GetControllerConstant(), nullptr);
    EXPECT_EQ(LogCapture::CountMessages(Refusal("Cut", "its data runs past the end of the stored controller")), 1);
    // Written again it is an empty controller.
    AnimatorController* again = Read(cb::WriteAnimatorController(*read));
    // A controller whose constant was refused can still be written, and what it writes passes the
    // check: it reads back with a constant that has no state machines.
    ASSERT_NE(again->GetControllerConstant(), nullptr);
    EXPECT_EQ(again->GetControllerConstant()->m_StateMachineArray.count, 0u);
}
