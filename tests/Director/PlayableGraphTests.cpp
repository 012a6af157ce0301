// Connections, weights, refusals, destruction and the connection pool.
#include "Runtime/Director/PlayableConnectionsPool.h"
#include "tests/Director/DirectorTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PlayableGraphTest : public DirectorTest
{
};

// The 0 is the child's output port, which is the one in use when Connect is given -1.
const char* const kAlreadyConnected =
    "Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first";
}

TEST_F(PlayableGraphTest, ANewNodeHasOneFreeOutputAndConnectingAppendsAnInputOfWeightOne)
{
    RecordingPlayable* child = Node("child");
    RecordingPlayable* parent = Node("parent");
    EXPECT_EQ(child->GetOutputCount(), 1);
    EXPECT_EQ(child->GetInputCount(), 0);
    EXPECT_EQ(child->GetOutput(0), nullptr);

    // With -1 for both ports, Connect appends a new input to the parent and uses the child's free
    // output. The new input starts at weight 1.
    EXPECT_TRUE(Playable::Connect(child, parent, -1, -1));
    ASSERT_EQ(parent->GetInputCount(), 1);
    EXPECT_EQ(parent->GetInput(0), child);
    EXPECT_EQ(parent->GetInputWeight(0), 1.0f);
    EXPECT_EQ(child->GetOutput(0), parent);
}

TEST_F(PlayableGraphTest, ASecondParentIsRefusedWithTheMessageButKeepsItsNewInput)
{
    LogCapture log;
    RecordingPlayable* child = Node("child");
    RecordingPlayable* first = Node("first");
    RecordingPlayable* second = Node("second");
    ASSERT_TRUE(Playable::Connect(child, first, -1, -1));

    // Connect fills the parent's input first and the child's output second. The child's one output
    // already leads to "first", so the second step fails and the entry made by the first step
    // stays.
    EXPECT_FALSE(Playable::Connect(child, second, -1, -1));
    EXPECT_EQ(log.CountMessages(kAlreadyConnected), 1);
    ASSERT_EQ(second->GetInputCount(), 1);
    EXPECT_EQ(second->GetInput(0), child) << "the refused output step leaves the input step in place";
    EXPECT_EQ(child->GetOutput(0), first);
}

TEST_F(PlayableGraphTest, OutputPortsOutOfRangeAndInputsFeedingAPlayerAreRefused)
{
    LogCapture log;
    RecordingPlayable* node = Node("node");
    RecordingPlayable* other = Node("other");
    // A new node has one output, port 0, so port 1 is the first that does not exist.
    EXPECT_FALSE(node->SetOutputConnection(other, 1));
    EXPECT_EQ(log.CountMessages("attempting to explicitely set an output connection to a non-existing port"), 1);
    // A port of 0 or more replaces an existing entry, while -1 appends one; this node has no
    // inputs yet, so there is nothing to replace.
    EXPECT_FALSE(node->SetInputConnection(other, 0)) << "no input 0 yet";

    // The marker stands for a player at the other end, not for a node. It can be appended, but it
    // then blocks its entry, and GetInput hides it behind null.
    ASSERT_TRUE(node->SetInputConnection(PLAYABLE_PLAYER_OUTPUT_MARKER, -1));
    EXPECT_FALSE(node->SetInputConnection(other, 0)) << "an entry holding the marker is not replaced";
    EXPECT_EQ(node->GetInput(0), nullptr) << "the marker reads as no node";
}

TEST_F(PlayableGraphTest, DisconnectingTheMiddleInputEmptiesItsEntryKeepingTheWeightAndFreesTheChild)
{
    LogCapture log;
    RecordingPlayable* parent = Node("parent");
    RecordingPlayable* children[3] = {Node("a"), Node("b"), Node("c")};
    for (RecordingPlayable* child : children)
        ASSERT_TRUE(Playable::Connect(child, parent, -1, -1));
    // A value other than the starting weight of 1 shows that the entry keeps its weight and is not
    // set up afresh.
    parent->SetInputWeight(1, 0.25f);

    // The entry is emptied, not removed, so "c" keeps index 2 and code that holds input numbers
    // stays right.
    parent->DisconnectInput(1);
    ASSERT_EQ(parent->GetInputCount(), 3);
    EXPECT_EQ(parent->GetInput(0), children[0]);
    EXPECT_EQ(parent->GetInput(1), nullptr);
    EXPECT_EQ(parent->GetInputWeight(1), 0.25f);
    EXPECT_EQ(parent->GetInput(2), children[2]);
    EXPECT_EQ(children[1]->GetOutput(0), nullptr);
    EXPECT_TRUE(Playable::Connect(children[1], Node("other"), -1, -1)) << "the freed output connects again";

    // With three inputs the valid ports are 0 to 2, so -1 and 3 are the nearest ones outside. The
    // count includes empty entries, which is why 3 is the first too large.
    parent->DisconnectInput(-1);
    parent->DisconnectInput(3);
    EXPECT_EQ(log.CountMessages("Attempt to disconnect invalid input (-1)"), 1);
    EXPECT_EQ(log.CountMessages("Attempt to disconnect invalid input (3)"), 1);
}

TEST_F(PlayableGraphTest, WeightsOutOfRangeOrNegativeChangeNothing)
{
    RecordingPlayable* parent = Node("parent");
    ASSERT_TRUE(Playable::Connect(Node("a"), parent, -1, -1));
    ASSERT_TRUE(Playable::Connect(Node("b"), parent, -1, -1));
    struct Case
    {
        int32_t port;
        float weight;
        float expected0;
        float expected1;
    };
    // The cases share one parent and run in order, so each expectation includes earlier changes:
    // the fourth sets weight 1 to 0, and the fifth still expects that 0 while it sets weight 0 to
    // 0.3. Zero is accepted; negative weights are not.
    const Case cases[] = {
        {0, -0.5f, 1.0f, 1.0f}, {5, 0.5f, 1.0f, 1.0f}, {-1, 0.5f, 1.0f, 1.0f}, {1, 0.0f, 1.0f, 0.0f}, {0, 0.3f, 0.3f, 0.0f},
    };
    for (const Case& c : cases)
    {
        parent->SetInputWeight(c.port, c.weight);
        EXPECT_EQ(parent->GetInputWeight(0), c.expected0) << "port " << c.port << " weight " << c.weight;
        EXPECT_EQ(parent->GetInputWeight(1), c.expected1) << "port " << c.port << " weight " << c.weight;
    }
    // A return of -1 means there is no such input. It cannot be mistaken for a weight set through
    // SetInputWeight, which refuses negative values.
    EXPECT_EQ(parent->GetInputWeight(5), -1.0f);
    EXPECT_EQ(parent->GetInputWeight(-1), -1.0f);
}

TEST_F(PlayableGraphTest, AConnectionClosingACycleIsRefusedAndChangesNothing)
{
    LogCapture log;
    RecordingPlayable* a = Node("a");
    RecordingPlayable* b = Node("b");
    RecordingPlayable* c = Node("c");
    ASSERT_TRUE(Playable::Connect(a, b, -1, -1));  // a feeds b
    ASSERT_TRUE(Playable::Connect(b, c, -1, -1));  // b feeds c

    // Three kinds of cycle: a direct one, since a already feeds b, one that closes through b, and
    // a node connected to itself. Each logs the same message, hence the count of 3.
    EXPECT_FALSE(Playable::Connect(b, a, -1, -1));
    EXPECT_FALSE(Playable::Connect(c, a, -1, -1)) << "through b";
    EXPECT_FALSE(Playable::Connect(a, a, -1, -1));
    EXPECT_EQ(log.CountMessages("Cannot connect the playables: the source is the target or already feeds it, so "
                                "the connection would close a cycle."),
              3);
    // The cycle check comes before the input step, so no entry is left behind, unlike when an
    // output is already taken.
    EXPECT_EQ(a->GetInputCount(), 0);
    EXPECT_EQ(c->GetOutput(0), nullptr);
}

TEST_F(PlayableGraphTest, ADestroyedNodeLeavesNoSlotPointingAtIt)
{
    RecordingPlayable* parent = Node("parent");
    // Allocated directly, not through Node(), because the test destroys it and TearDown must not
    // do so again.
    Playable* child = TAVIX_NEW(RecordingPlayable, kMemDirector)("child");
    RecordingPlayable* grandchild = Node("grandchild");
    ASSERT_TRUE(Playable::Connect(child, parent, -1, -1));
    ASSERT_TRUE(Playable::Connect(grandchild, child, -1, -1));
    parent->SetInputWeight(0, 0.5f);

    Playable* doomed = TAVIX_NEW(RecordingPlayable, kMemDirector)("doomed");
    ASSERT_TRUE(Playable::Connect(doomed, parent, -1, -1));
    ASSERT_TRUE(Playable::Connect(Node("below"), doomed, -1, -1));
    RecordingPlayable* refused = Node("refused");
    // The output of "doomed" leads to "parent", so nothing in its own links names "refused", yet
    // the entry there points at it. Destruction has to clear that entry as well.
    ASSERT_FALSE(Playable::Connect(doomed, refused, -1, -1)) << "leaves an entry without a link back";
    // Fetched now, because the way to this node goes through "doomed", which is about to be
    // destroyed.
    Playable* below = doomed->GetInput(0);
    DestroyPlayableNow(doomed);
    EXPECT_EQ(parent->GetInputCount(), 2) << "numbering does not shift";
    EXPECT_EQ(parent->GetInput(1), nullptr);
    EXPECT_EQ(below->GetOutput(0), nullptr);
    ASSERT_EQ(refused->GetInputCount(), 1);
    // The raw entry is read because GetInput can return null for an entry that is not empty, as it
    // does for the player marker.
    EXPECT_EQ(refused->GetInputEntries()[0].node, nullptr);

    // The same inside the tree: the parent's entry keeps its weight.
    DestroyPlayableNow(child);
    // Entry 0 is emptied in the same way as entry 1 was, and the grandchild's output is freed
    // although its parent was destroyed, not disconnected.
    EXPECT_EQ(parent->GetInput(0), nullptr);
    EXPECT_EQ(parent->GetInputWeight(0), 0.5f);
    EXPECT_EQ(grandchild->GetOutput(0), nullptr);
}

TEST_F(PlayableGraphTest, ClearInputsFreesTheChildrenAndKeepsTheNodesOwnOutput)
{
    RecordingPlayable* root = Node("root");
    RecordingPlayable* parent = Node("parent");
    RecordingPlayable* child = Node("child");
    ASSERT_TRUE(Playable::Connect(parent, root, -1, -1));
    ASSERT_TRUE(Playable::Connect(child, parent, -1, -1));

    // Unlike DisconnectInput, which leaves an empty entry, this brings the input count to 0. The
    // node's own output is not touched, so it still cannot take a second parent.
    parent->ClearInputs();
    EXPECT_EQ(parent->GetInputCount(), 0);
    EXPECT_EQ(child->GetOutput(0), nullptr);
    ASSERT_EQ(parent->GetOutputCount(), 1);
    EXPECT_EQ(parent->GetOutput(0), root);
    EXPECT_FALSE(Playable::Connect(parent, Node("other"), -1, -1)) << "still its parent's input";
}

TEST_F(PlayableGraphTest, ThePoolMovesAGrowingNodeUpAClassAndRefillsAStarvedClassOncePerFrame)
{
    RecordingPlayable* parent = Node("parent");
    RecordingPlayable* children[4] = {Node("a"), Node("b"), Node("c"), Node("d")};
    // SetUp purged the pool, so the five blocks belong to the five nodes above: a node takes a
    // class 0 block before it has any connection.
    const PlayableConnectionsPoolStats class0 = PlayableConnectionsPool::GetStats(0);
    EXPECT_EQ(class0.created, 5);
    EXPECT_EQ(class0.free, 0);

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Playable::Connect(children[i], parent, -1, -1));
    EXPECT_EQ(PlayableConnectionsPool::GetStats(1).created, 0) << "inputs 1-3 fit a class-0 block";
    // The fourth input no longer fits, so the parent moves to a newly created class 1 block and
    // gives its old one back.
    ASSERT_TRUE(Playable::Connect(children[3], parent, -1, -1));
    EXPECT_EQ(PlayableConnectionsPool::GetStats(1).created, 1);
    EXPECT_EQ(PlayableConnectionsPool::GetStats(1).inUse, 1);
    EXPECT_EQ(PlayableConnectionsPool::GetStats(0).free, 1) << "the class-0 block went back to its list";
    ASSERT_EQ(parent->GetInputCount(), 4);
    EXPECT_EQ(parent->GetInput(3), children[3]);

    // Class 1 had no free block when the parent needed one, so the frame update adds a spare: two
    // created, one in use, one free.
    Manager().FrameTimeUpdate();
    EXPECT_EQ(PlayableConnectionsPool::GetStats(1).created, 2);
    EXPECT_EQ(PlayableConnectionsPool::GetStats(1).free, 1);
    EXPECT_EQ(PlayableConnectionsPool::GetStats(0).created, 5) << "class 0 had a free block: not starved";
    EXPECT_FALSE(PlayableConnectionsPool::GetGrewFlag());

    const int32_t created0 = PlayableConnectionsPool::GetStats(0).created;
    const int32_t created1 = PlayableConnectionsPool::GetStats(1).created;
    // Connecting the same four inputs again is served from blocks that already exist, so neither
    // created count may rise.
    parent->ClearInputs();
    for (RecordingPlayable* child : children)
        ASSERT_TRUE(Playable::Connect(child, parent, -1, -1));
    EXPECT_EQ(PlayableConnectionsPool::GetStats(0).created, created0);
    EXPECT_EQ(PlayableConnectionsPool::GetStats(1).created, created1);
}

TEST_F(PlayableGraphTest, TheLargestClassDoublesItsArraysInPlace)
{
    RecordingPlayable* parent = Node("parent");
    std::vector<RecordingPlayable*> children;
    // The parent's storage grows while inputs are being added; comparing all 80 with the
    // connecting order afterwards shows that no move lost or shifted an entry.
    for (int i = 0; i < 80; ++i)
    {
        children.push_back(Node("child"));
        ASSERT_TRUE(Playable::Connect(children.back(), parent, -1, -1));
    }
    ASSERT_EQ(parent->GetInputCount(), 80);
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ(parent->GetInput(i), children[size_t(i)]);
    // The parent alone has grown into class 4, the largest; its children have no inputs and stay
    // out of it.
    EXPECT_EQ(PlayableConnectionsPool::GetStats(4).inUse, 1);
    // The outputs have to survive the same moves as the inputs.
    EXPECT_EQ(parent->GetOutputCount(), 1);
}
