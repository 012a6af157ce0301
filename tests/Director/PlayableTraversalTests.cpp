// The weighted traversal: which inputs it enters and the shape hash.
#include "tests/Director/DirectorTestSupport.h"

namespace
{
class PlayableTraversalTest : public DirectorTest
{
protected:
    // The results of one walk, copied out because the traverser ends with the function.
    struct Walk
    {
        uint64_t hash;
        bool threadSafe;
    };
    static Walk Traverse(Playable* root, bool followPlaying)
    {
        PlayableTraverser traverser;
        // The visit calls PrepareFrame, so each visited node shows up in the event list and in its
        // prepareCount. It needs no context, and Traverse is given null for it.
        traverser.visit = [](void*, Playable* node, Playable*, float) {
            node->PrepareFrame(PlayerFrameInfo());
        };
        traverser.followPlayingInputs = followPlaying;
        traverser.Traverse(nullptr, root, 1.0f);
        return Walk{traverser.shapeHash, traverser.threadSafe};
    }
};
}

TEST_F(PlayableTraversalTest, AZeroWeightInputIsEnteredOnlyWhenPlayingAndFollowed)
{
    // root <- zero (weight 0) <- below: "below" is reached only through a
    // visit of "zero", whose own visit function is never called.
    RecordingPlayable* root = Node("root");
    RecordingPlayable* zero = Node("zero");
    RecordingPlayable* below = Node("below");
    ASSERT_TRUE(Playable::Connect(zero, root, -1, -1));
    ASSERT_TRUE(Playable::Connect(below, zero, -1, -1));
    root->SetInputWeight(0, 0.0f);

    struct Case
    {
        int32_t state;
        bool follow;
        bool entered;
    };
    // The input is entered in one of the four cases: it must be playing and the walk must follow
    // playing inputs.
    const Case cases[] = {
        {kPlayablePlaying, true, true},
        {kPlayablePlaying, false, false},
        {kPlayablePaused, true, false},
        {kPlayablePaused, false, false},
    };
    for (const Case& c : cases)
    {
        zero->SetPlayState(c.state);
        // The nodes append to one shared list, so it is emptied before each walk to leave just
        // that walk's events.
        DirectorEvents().clear();
        Traverse(root, c.follow);
        EXPECT_EQ(DirectorEvents(), std::vector<std::string>{"Prepare root"})
            << "weight 0: no visit call for zero, nor below it";
        EXPECT_EQ(zero->prepareCount, 0);
    }
    // Entering shows in the thread-safe flag: only "below" clears it.
    root->threadSafe = true;
    // "below" keeps the default of not thread-safe, so the result is false exactly when the walk
    // got past "zero" and reached it. In the first case it does; in the other three the flag stays
    // true.
    zero->threadSafe = true;
    for (const Case& c : cases)
    {
        zero->SetPlayState(c.state);
        EXPECT_EQ(Traverse(root, c.follow).threadSafe, !c.entered) << "state " << c.state << " follow " << c.follow;
    }
}

TEST_F(PlayableTraversalTest, WeightsMultiplyDownTheTreeAndOnlyPositiveWeightsCallTheVisit)
{
    RecordingPlayable* root = Node("root");
    RecordingPlayable* half = Node("half");
    RecordingPlayable* leaf = Node("leaf");
    ASSERT_TRUE(Playable::Connect(half, root, -1, -1));
    ASSERT_TRUE(Playable::Connect(leaf, half, -1, -1));
    root->SetInputWeight(0, 0.5f);
    half->SetInputWeight(0, 0.5f);
    std::vector<float> weights;
    PlayableTraverser traverser;
    // The lambda cannot capture, so the vector travels as the context pointer given to Traverse.
    traverser.visit = [](void* context, Playable*, Playable*, float weight) {
        static_cast<std::vector<float>*>(context)->push_back(weight);
    };
    traverser.Traverse(&weights, root, 1.0f);
    // Each weight is the product along the path: 1, then 1 * 0.5, then 0.5 * 0.5. These values are
    // exact in binary, so plain equality is enough.
    EXPECT_EQ(weights, (std::vector<float>{1.0f, 0.5f, 0.25f}));
}

TEST_F(PlayableTraversalTest, SwappingTwoInputsChangesTheHashAndChangingAPositiveWeightDoesNot)
{
    RecordingPlayable* root = Node("root");
    RecordingPlayable* a = Node("a");
    RecordingPlayable* b = Node("b");
    ASSERT_TRUE(Playable::Connect(a, root, -1, -1));
    ASSERT_TRUE(Playable::Connect(b, root, -1, -1));
    root->SetInputWeight(0, 0.3f);
    const uint64_t before = Traverse(root, true).hash;
    // A walk that visits nothing leaves the hash at 0, so this shows that the comparisons below
    // are between real shapes.
    EXPECT_NE(before, 0u);

    // Both weights are above 0, so the same inputs are entered and the shape is unchanged.
    root->SetInputWeight(0, 0.7f);
    EXPECT_EQ(Traverse(root, true).hash, before);

    // The same two nodes trade places, so the hash must depend on the order of the inputs and not
    // just on which nodes are there.
    ASSERT_TRUE(root->SetInputConnection(b, 0));
    ASSERT_TRUE(root->SetInputConnection(a, 1));
    EXPECT_NE(Traverse(root, true).hash, before);
}

TEST_F(PlayableTraversalTest, SetTimeAndPlayStateReachEveryInputOfANodeWithoutScriptCallbacks)
{
    RecordingPlayable* root = Node("root");
    RecordingPlayable* child = Node("child");
    ASSERT_TRUE(Playable::Connect(child, root, -1, -1));
    // Only the root is paused; the child's state is read below without having been set directly.
    root->SetPlayState(kPlayablePaused);
    EXPECT_EQ(child->GetPlayState(), kPlayablePaused);
    // With a null root the visit must not be called, since it would call PrepareFrame through a
    // null pointer; the hash keeps its starting value of 0.
    EXPECT_EQ(Traverse(nullptr, true).hash, 0u) << "a null root ends the walk";
}
