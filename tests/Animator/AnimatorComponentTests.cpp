// The Animator component in scenes built in code, over real player-loop
// frames on a clock the test drives (0.1 s frames): a sprite renderer and an
// Animator whose controller has Idle and Show (bool "show", a zero-length
// transition); Show plays a 1 s clip with sprite A at 0 and B at 0.5 and
// localPosition.y rising from 0 to 1.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Director/Animator/Animator.h"
#include "Runtime/Director/Animator/AnimatorSkinningJob.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "tests/Support/LogCapture.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/Director/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Director/PlayableConnectionsPool.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Director/Playables/AnimationMixerPlayable.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Transform/Transform.h"
#include "tools/DataBuilder/ClipBuilder.h"
#include "tools/DataBuilder/ControllerBuilder.h"
#include "tests/Animator/Support/RigBuilder.h"
#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Serialize/SerializeTestUtilities.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
namespace act = controller_builder;

// kActShow is both the ID of the bool parameter and the eventID of the conditions that test it.
// The other two serve as name, path and full path ID of their states, so PlayState can find Show
// by kActShowState.
enum : uint32_t
{
    kActShow = 301,
    kActIdle = 0x1D1E,
    kActShowState = 0x5E0,
};

// Shared by all tests in this program run. SetUp puts it back to 100 and Frame moves it on, so no
// test sees the time another one left behind.
double s_ActNow = 0.0;
// A plain function rather than a lambda with state, because its address is installed as the time
// source. It returns the same value however often a frame asks, so all parts of one frame agree on
// the time.
double AnimatorComponentClock()
{
    return s_ActNow;
}

// Path 0 addresses the Animator's own object. With kClassTransform, attribute 1 is the position,
// which takes three consecutive curves. Other bindings made here take one. The order in which
// callers push bindings must therefore match the order of the clip's curve values.
GenericBinding ActBinding(int32_t classID, uint32_t attribute, uint8_t customType, bool pptr)
{
    GenericBinding binding;
    binding.path = 0;
    binding.attribute = attribute;
    binding.classID = classID;
    binding.customType = customType;
    binding.isPPtrCurve = pptr ? 1 : 0;
    return binding;
}

// Gives each test its own time and delayed-call managers, two sprites and two clips, and the
// helpers that build controllers and Animators from them. Nothing advances unless a test calls
// Frame, so every state time a test sees comes from a known number of 0.1 s steps.
class AnimatorComponentTest : public ::testing::Test
{
protected:
    // Controllers made from here on have two layers, only the second with
    // its IK pass set.
    bool m_IKLayers = false;
    // The order matters: the clock is set and installed before the time manager exists and resets
    // itself against it, and both managers are in place before the first frame runs. The last step
    // is one frame, so a test body starts with the clock at 100.1.
    void SetUp() override
    {
        // Taken before anything is created, so that TearDown can destroy whatever a test leaves
        // alive. Tests may therefore drop their objects without cleaning up, except for memory
        // that is not an object, such as avatar constants.
        m_Before = LiveInstanceIDs();
        PlayableConnectionsPool::Purge();
        s_ActNow = 100.0;
        SetTimeSinceStartupSource(&AnimatorComponentClock);
        SetManagerPtrInContext(ManagerContext::kTimeManager,
                               Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
        GetTimeManager().ResetTime(true);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager,
                               Object::Produce(kClassDelayedCallManager, 0, kMemManager, kCreateObjectDefault));
        // The sprites come before the clips, because NewClip(true) stores references to both of
        // them in the clip's mapping.
        spriteA = NewSprite();
        spriteB = NewSprite();
        idleClip = NewClip(false);
        showClip = NewClip(true);
        Frame();
    }
    // Works from the objects down to what they need: first what the test created, then one frame
    // while the managers and the clock still work, then the managers, and last the time source.
    void TearDown() override
    {
        DestroyObjectsCreatedSince(m_Before);
        Frame();  // the director lets go of stopped bindings
        // The managers go in the reverse order of their creation in SetUp.
        for (int32_t slot : {int32_t(ManagerContext::kDelayedCallManager), int32_t(ManagerContext::kTimeManager)})
        {
            Object* manager = GetManagerFromContext(slot);
            // The slot is emptied before the manager is destroyed, so the context never holds a
            // pointer to a dead manager.
            SetManagerPtrInContext(slot, nullptr);
            Object::DestroySingleObject(manager);
        }
        SetTimeSinceStartupSource(nullptr);
        PlayableConnectionsPool::Purge();
    }

    // The clock moves before the loop runs, so the frame sees the new time and its step is the
    // full length passed in. Values set on an Animator between two calls are picked up by the next
    // one.
    static void Frame(double seconds = 0.1)
    {
        s_ActNow += seconds;
        PlayerLoop();
    }
    // The sprites stay blank. Tests compare only which of the two a renderer holds, so their
    // identity is all that counts.
    Sprite* NewSprite()
    {
        return static_cast<Sprite*>(Object::Produce(kClassSprite, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    }
    // Show's clip: dense curves at 2 samples per second over 1 s: the root's
    // position (y 0, 0.5, 1) and the sprite index (0, 1, 1) into {A, B}.
    AnimationClip* NewClip(bool show)
    {
        // Without show, the clip gets its muscle data and length but no curves or bindings, so
        // playing Idle leaves the object's position and sprite as they are.
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        kinovar::ClipMuscleConstant& muscle = *clip->CreateMuscleConstant();
        kinovar::memory::ChainedAllocator& blocks = clip->GetClipAllocator();
        // The record and its arrays are allocated from the clip's own allocator, so their memory
        // belongs to the clip and the test has nothing to free.
        kinovar::Clip* data = kinovar::CreateBlobRecord<kinovar::Clip>(&blocks);
        muscle.m_Clip.Set(data);
        // One second without looping: past the end the last values hold, which is why the tests
        // clamp the state time to 1 before they work out what to expect.
        muscle.m_StopTime = 1.0f;
        muscle.m_LoopTime = false;
        clip->SetMuscleClipSize(1);
        if (show)
        {
            // The samples are stored frame by frame, four curve values each: x, y, z and the
            // sprite index. Three frames at 2 per second span (3 - 1) / 2 = 1 s. At 0.25 s, y lies
            // halfway between 0 and 0.5, so it is 0.25.
            kinovar::DenseClip& dense = data->m_DenseClip;
            dense.m_CurveCount = 4;
            dense.m_FrameCount = 3;
            dense.m_SampleRate = 2.0f;
            const float samples[] = {0, 0, 0, 0, 0, 0.5f, 0, 1, 0, 1, 0, 1};
            kinovar::ResizeBlobArray(dense.m_SampleArray, 12, &blocks);
            for (uint32_t i = 0; i < 12; ++i)
                dense.m_SampleArray[i] = samples[i];
            // The first binding claims curves 0 to 2 and the next one curve 3. Swapping the two
            // would read the sprite index from the x column.
            clip->GetGenericBindings().push_back(ActBinding(kClassTransform, 1, 0, false));
            // As a reference curve, its value is an index into the mapping filled below, and it
            // steps instead of blending: at 0.4 s it is still 0, sprite A, and from 0.5 s it is 1,
            // sprite B.
            clip->GetGenericBindings().push_back(ActBinding(kClassSpriteRenderer, 0, kSpriteRendererSpriteBinding, true));
            clip->GetPPtrCurveMapping().push_back(PPtr<Object>(spriteA));
            clip->GetPPtrCurveMapping().push_back(PPtr<Object>(spriteB));
        }
        // Called last, once the clip data, bindings and mapping are complete, since loading works
        // from what is there at that moment.
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        return clip;
    }
    // backDuration >= 0: Show goes back to Idle when its bool is cleared,
    // cross-fading over that time.
    AnimatorController* NewController(float duration = 0.0f, float backDuration = -1.0f)
    {
        // The description is plain data that lives only in this function. The controller built
        // from it refers to whatever idleClip and showClip point to at the time of the call, so a
        // test that wants Show to play another clip replaces showClip first.
        act::Controller description;
        act::Parameter show;
        show.id = kActShow;
        show.type = kinovar::kValueBool;
        description.parameters = {show};
        act::StateMachine machine;
        // The push order fixes the state indices: Idle is 0 and Show is 1. The transitions'
        // destinations and the tests' checks of m_CurrentStateIndex rely on that, and Idle is the
        // state the machine starts in.
        for (auto [id, clip] : {std::pair<uint32_t, uint32_t>{kActIdle, 0}, {kActShowState, 1}})
        {
            act::State state;
            state.nameID = state.pathID = state.fullPathID = id;
            // Index 0 picks the state's only blend tree, a single leaf. A state without motion has
            // -1 here instead, as in the controller without clips further down.
            state.treeIndices = {0};
            act::BlendNode leaf;
            // An index into the controller's clip list, which is filled at the end of this
            // function: 0 is the idle clip and 1 the show clip.
            leaf.clipID = clip;
            leaf.duration = 1.0f;
            state.trees = {{leaf}};
            machine.states.push_back(state);
        }
        act::Transition toShow;
        // The mode is left at its default, which holds while the bool is true. The way back sets
        // the opposite mode explicitly.
        act::Condition condition;
        condition.eventID = kActShow;
        toShow.conditions = {condition};
        toShow.destination = 1;
        // With the default of 0 the machine is already in state 1 after the first frame that sees
        // the bool. A positive duration keeps it in transition for that time.
        toShow.duration = duration;
        machine.states[0].transitions = {toShow};
        // With the default of -1 no transition leaves Show, so clearing the bool changes nothing
        // and the state plays on past its clip's end. Zero would still add the transition, as an
        // immediate one.
        if (backDuration >= 0.0f)
        {
            act::Transition toIdle;
            act::Condition cleared;
            cleared.mode = kinovar::kConditionIfNot;
            cleared.eventID = kActShow;
            toIdle.conditions = {cleared};
            toIdle.destination = 0;
            toIdle.duration = backDuration;
            machine.states[1].transitions = {toIdle};
        }
        description.stateMachines = {machine};
        description.layers = {act::Layer{}};
        // Replaces the single default layer. The second layer needs its weight set to 1 to count
        // fully, and as the only one with an IK pass it lets a test tell which layer index the
        // callback gets.
        if (m_IKLayers)
            description.layers = {act::Layer{.ikPass = false}, act::Layer{.defaultWeight = 1.0f, .ikPass = true}};
        // The last argument is the number of clip slots. It has to cover the highest clipID used
        // by the leaves, here 1, and the slots are filled right below.
        AnimatorController* controller = act::NewAnimatorController(description, "Controller", 2);
        controller->GetAnimationClips()[0] = PPtr<AnimationClip>(idleClip);
        controller->GetAnimationClips()[1] = PPtr<AnimationClip>(showClip);
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        return controller;
    }
    // A game object with a sprite renderer (sprite A) and an Animator.
    Animator* NewAnimator(int32_t cullingMode = kCullAlwaysAnimate, int32_t updateMode = kAnimatorUpdateNormal,
                          bool renderer = true)
    {
        // The renderer is created with the object, before the Animator is added, so the Animator
        // finds it when it starts. Without one, the Animator has nothing that could make it
        // visible.
        GameObject* go = renderer ? CreateGameObjectWithComponents("Character", "Transform", "SpriteRenderer", nullptr)
                                  : CreateGameObjectWithComponents("Character", "Transform", nullptr);
        // Starts on sprite A, so a test can tell a written sprite B from a renderer that was never
        // touched.
        if (renderer)
            go->QueryComponent<SpriteRenderer>()->SetSprite(spriteA->GetInstanceID());
        Animator* animator = static_cast<Animator*>(AddComponent(*go, kClassAnimator, nullptr));
        // Both modes are set before the controller, so the first binding is already made for the
        // phase and clock the test asked for.
        animator->SetCullingMode(cullingMode);
        animator->SetUpdateMode(updateMode);
        animator->SetRuntimeAnimatorController(NewController());
        return animator;
    }
    // Reaches layer 0 through the controller node and looks it up anew on each call, so callers
    // never keep a reference over a frame in which the Animator may bind again. The Animator must
    // have a controller node, or this dereferences null.
    static kinovar::StateMachineMemory& Machine(Animator& animator)
    {
        return *animator.GetControllerPlayable()->GetLayerStateMachineMemory(0);
    }
    static SpriteRenderer* Renderer(Animator& animator)
    {
        return animator.GetGameObject().QueryComponent<SpriteRenderer>();
    }
    // Goes straight to the controller node and ignores the outcome. The state changes only in the
    // next Frame, and as with Machine, a controller node must exist.
    static void Show(Animator& animator)
    {
        animator.GetControllerPlayable()->SetBool(kActShow, true);
    }

    // The clip pointers are read by NewController, not by Animators, so replacing showClip affects
    // only controllers made afterwards. TearDown destroys what was created by its instance ID, not
    // through these pointers.
    Sprite* spriteA = nullptr;
    Sprite* spriteB = nullptr;
    AnimationClip* idleClip = nullptr;
    AnimationClip* showClip = nullptr;

private:
    std::vector<InstanceID> m_Before;
};

// The expected position and sprite are worked out from the machine's own state time, not from the
// frame number, so the test pins down that what is written matches the time the state played.
TEST_F(AnimatorComponentTest, ShowPlaysItsSpritesAndPositionFrameByFrame)
{
    Animator* animator = NewAnimator();
    // The binding is already complete when the controller has been set, before any frame runs.
    ASSERT_TRUE(animator->HasCompleteBindings());
    ASSERT_NE(animator->GetBinding(), nullptr);
    Frame();
    EXPECT_EQ(Machine(*animator).m_CurrentStateIndex, 0u);
    Show(*animator);
    // Twelve steps of 0.1 s run past the clip's one second, so the last passes check that the
    // final position and sprite hold.
    for (int frame = 0; frame < 12; ++frame)
    {
        Frame();
        ASSERT_EQ(Machine(*animator).m_CurrentStateIndex, 1u) << "frame " << frame;
        // The time the last evaluation used for the state, which is the time behind the pose just
        // written.
        const float t = Machine(*animator).m_CurrentStatePreviousTime;
        const float clamped = std::min(t, 1.0f);
        EXPECT_NEAR(animator->GetGameObject().GetTransform().GetLocalPosition().y, clamped, 1e-4f) << "frame " << frame;
        EXPECT_EQ(Renderer(*animator)->GetSprite(), clamped < 0.5f ? spriteA : spriteB) << "time " << t;
    }
}

// A clip from the data builder's clip builder plays every kind of property
// it keys on a real Animator: the root's position, a child's scale, a
// grandchild's active flag, the renderer's colour, enabled flag and sprite;
// moving ones linearly, flags and the sprite stepped, all held past the end.
TEST_F(AnimatorComponentTest, BuiltClipsPlayEveryKindOfPropertyTheyKey)
{
    namespace cl = clip_builder;
    // Paths name objects by their chain of names below the Animator: the empty path is its own
    // object and "Arm/Hand" is the child of a child. The objects built further down must carry
    // exactly these names.
    cl::Clip description;
    description.name = "Everything";
    description.positions = {cl::Position("", {{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(2, 4, 0)}})};
    description.scales = {cl::Scale("Arm", {{0.0f, Vector3f(1, 1, 1)}, {1.0f, Vector3f(3, 1, 1)}})};
    // Makes one float curve for each channel. Red and blue go from 1 to 1 and stay constant, while
    // green and alpha fall from 1 to 0.
    description.floats = cl::SpriteColour("", {0.0f, 1.0f}, {{1, 1, 1, 1}, {1, 0, 1, 0}});
    description.floats.push_back(cl::Active("Arm/Hand", {{0.0f, 1.0f}, {0.5f, 0.0f}}));
    // Keyed at 0.55 rather than 0.5, so this step is told apart from the sprite's and the active
    // flag's: at 0.52 s the sprite is already B while the renderer is still enabled.
    description.floats.push_back(cl::Enabled("", kClassSpriteRenderer, {{0.0f, 1.0f}, {0.55f, 0.0f}}));
    description.objects = {cl::Sprite("", {{0.0f, spriteA->GetInstanceID()}, {0.5f, spriteB->GetInstanceID()}})};
    AnimationClip* clip = cl::NewAnimationClip(description);
    ASSERT_NE(nullptr, clip);
    // The length comes from the last key, at 1 s. No length is given in the description.
    EXPECT_FLOAT_EQ(1.0f, clip->GetLength());
    EXPECT_EQ(1u, clip->GetPositionCurves().size());
    EXPECT_EQ(1u, clip->GetScaleCurves().size());
    // Four colour channels, the active flag and the enabled flag.
    EXPECT_EQ(6u, clip->GetFloatCurves().size());
    EXPECT_EQ(1u, clip->GetPPtrCurves().size());

    GameObject& root = *CreateGameObjectWithComponents("Character", "Transform", "SpriteRenderer", nullptr);
    root.QueryComponent<SpriteRenderer>()->SetSprite(spriteA->GetInstanceID());
    GameObject* arm = CreateGameObjectWithComponents("Arm", "Transform", nullptr);
    GameObject* hand = CreateGameObjectWithComponents("Hand", "Transform", nullptr);
    // The hierarchy is complete before the Animator is added and binds, so both paths can be
    // resolved then.
    arm->GetTransform().SetParent(&root.GetTransform());
    hand->GetTransform().SetParent(&arm->GetTransform());
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Puts the built clip where NewController looks for Show's clip. The one made by SetUp stays
    // alive and is destroyed by TearDown.
    showClip = clip;
    Animator* animator = static_cast<Animator*>(AddComponent(root, kClassAnimator, nullptr));
    animator->SetRuntimeAnimatorController(NewController());
    Frame();
    Show(*animator);
    // Fourteen frames reach beyond both the 0.55 s step and the end at 1 s.
    for (int frame = 0; frame < 14; ++frame)
    {
        Frame();
        const float t = std::min(Machine(*animator).m_CurrentStatePreviousTime, 1.0f);
        SCOPED_TRACE(testing::Message() << "time " << t);
        ASSERT_EQ(Machine(*animator).m_CurrentStateIndex, 1u);
        const Vector3f position = root.GetTransform().GetLocalPosition();
        // Linear between two keys: at 0.3 s the position is (0.6, 1.2, 0), the arm's x scale 1.6,
        // and green and alpha are 0.7.
        EXPECT_NEAR(2.0f * t, position.x, 1e-3f);
        EXPECT_NEAR(4.0f * t, position.y, 1e-3f);
        EXPECT_NEAR(1.0f + 2.0f * t, arm->GetTransform().GetLocalScale().x, 1e-3f);
        // Checks the hand's own flag rather than whether it is active in the hierarchy, since the
        // own flag is what the curve writes.
        EXPECT_EQ(t < 0.5f, hand->IsSelfActive());
        EXPECT_NEAR(1.0f - t, Renderer(*animator)->GetColor().a, 1e-3f);
        EXPECT_NEAR(1.0f - t, Renderer(*animator)->GetColor().g, 1e-3f);
        // Blue is animated as well, but between equal keys, so it shows that a channel does not
        // pick up its neighbour's curve.
        EXPECT_FLOAT_EQ(1.0f, Renderer(*animator)->GetColor().b);
        EXPECT_EQ(t < 0.55f, Renderer(*animator)->GetEnabled());
        EXPECT_EQ(t < 0.5f ? spriteA : spriteB, Renderer(*animator)->GetSprite());
    }
}

// A built clip swapping a sprite renderer's material and fading its colour's
// alpha: the renderer's own class is a sprite renderer's, and both curves
// bind through the renderer's bindings, frame by frame into its material
// list and its own property block (the materials stay untouched).
TEST_F(AnimatorComponentTest, MaterialCurvesSwapASpriteRenderersMaterialAndFadeItsColour)
{
    namespace cl = clip_builder;
    Material* first = Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    Material* second = Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    cl::Clip description;
    description.name = "Fade";
    // The ".a" suffix addresses one channel of a vector property, while a name without a suffix is
    // a whole float property. That is why one is looked up as a vector and the other as a float
    // below.
    description.floats = {cl::MaterialProperty("", kClassSpriteRenderer, "_Color.a", {{0.0f, 1.0f}, {1.0f, 0.0f}}),
                          cl::MaterialProperty("", kClassSpriteRenderer, "_Glow", {{0.0f, 0.0f}, {1.0f, 2.0f}})};
    description.objects = {
        cl::Material("", kClassSpriteRenderer, 0, {{0.0f, first->GetInstanceID()}, {0.5f, second->GetInstanceID()}})};
    AnimationClip* clip = cl::NewAnimationClip(description);
    ASSERT_NE(nullptr, clip);
    // The material slot is part of the attribute's name, so slot 0 given in the description has to
    // come out as data[0].
    EXPECT_STREQ("m_Materials.Array.data[0]", clip->GetPPtrCurves()[0].attribute.c_str());
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    showClip = clip;

    GameObject& root = *CreateGameObjectWithComponents("Character", "Transform", "SpriteRenderer", nullptr);
    SpriteRenderer& renderer = *root.QueryComponent<SpriteRenderer>();
    renderer.SetSprite(spriteA->GetInstanceID());
    // The slot the clip writes to exists and holds the first material before the Animator binds.
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(first), 0);
    Animator* animator = static_cast<Animator*>(AddComponent(root, kClassAnimator, nullptr));
    animator->SetRuntimeAnimatorController(NewController());
    // Property sheets are searched by interned ID, so the names are interned once, outside the
    // frame loop.
    const int32_t color = InternShaderPropertyName("_Color");
    const int32_t glow = InternShaderPropertyName("_Glow");
    Frame();
    Show(*animator);
    for (int frame = 0; frame < 14; ++frame)
    {
        Frame();
        const float t = std::min(Machine(*animator).m_CurrentStatePreviousTime, 1.0f);
        SCOPED_TRACE(testing::Message() << "time " << t);
        EXPECT_EQ(t < 0.5f ? first : second, static_cast<Material*>(renderer.GetMaterial(0)));
        // Asserted for every frame from the first one in Show: even at time 0, when the values
        // equal the start keys, the curves have already written into the renderer's own block.
        const ShaderPropertySheet* sheet = renderer.GetCustomProperties();
        ASSERT_NE(nullptr, sheet);
        // A missing entry is answered with a negative index, so this has to be checked before the
        // index is used to read a value.
        const int32_t colorEntry = sheet->FindEntry(kShaderPropertyVector, color);
        ASSERT_GE(colorEntry, 0);
        // Alpha is the vector's w. At 0.25 s alpha is 0.75 and the glow 0.5.
        EXPECT_NEAR(1.0f - t, sheet->GetVectorAt(colorEntry).w, 1e-3f);
        const int32_t glowEntry = sheet->FindEntry(kShaderPropertyFloat, glow);
        ASSERT_GE(glowEntry, 0);
        EXPECT_NEAR(2.0f * t, sheet->GetFloatAt(glowEntry), 1e-3f);
    }
    // Had the curve written into either material instead of the renderer's block, that material
    // would now know the property.
    EXPECT_FALSE(first->HasProperty(glow));
    EXPECT_FALSE(second->HasProperty(glow));
    // The object with the renderer goes first, then the materials its slot can refer to.
    Object::DestroySingleObject(&root);
    Object::DestroySingleObject(first);
    Object::DestroySingleObject(second);
}

// Frames that start cross-fades both ways, after a few rounds to fill the
// pools, take nothing from the heaps: the next state's nodes come from the
// pooled blocks the finished state's gave back.
TEST_F(AnimatorComponentTest, FramesThatStartTransitionsAllocateNothingFromTheHeaps)
{
    Animator* animator = NewAnimator();
    // Replaces the controller NewAnimator set with one that fades for 0.15 s in both directions,
    // so each round really passes through a transition with two states alive.
    animator->SetRuntimeAnimatorController(NewController(0.15f, 0.15f));
    Frame();
    // One fade in the given direction and its end: four frames are 0.4 s, well over the 0.15 s the
    // fade takes. The checks make sure the round finished, so that the next one starts from a
    // settled state and the old state's blocks are back in the pool.
    auto round = [&](bool show) {
        animator->GetControllerPlayable()->SetBool(kActShow, show);
        for (int frame = 0; frame < 4; ++frame)
            Frame();
        EXPECT_EQ(show ? 1u : 0u, Machine(*animator).m_CurrentStateIndex);
        EXPECT_FALSE(Machine(*animator).m_InTransition);
    };
    // Both directions are warmed up, since each one needs blocks for the state it enters.
    for (int warm = 0; warm < 3; ++warm)
    {
        round(true);
        round(false);
    }
    // Only the difference counts, as building the scene and the warm rounds have allocated
    // already. The second reading comes after five more rounds, ten transitions in all.
    const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
    for (int steady = 0; steady < 5; ++steady)
    {
        round(true);
        round(false);
    }
    EXPECT_EQ(0u, GetMemoryManager().GetHeapAllocationCount() - before);
}

// Descriptions the builder refuses, each with its reason logged.
TEST_F(AnimatorComponentTest, TheClipBuilderRefusesDescriptionsItCannotPlay)
{
    namespace cl = clip_builder;
    // The first field names the case in a failure's output, and the last is a part of the log text
    // that shows the refusal came for the intended reason.
    struct Case
    {
        const char* what;
        cl::Clip clip;
        const char* message;
    };
    cl::Clip none;
    cl::Clip backwards;
    // The second key, at 0.2, lies before the first, at 0.5.
    backwards.positions = {cl::Position("", {{0.5f, Vector3f()}, {0.2f, Vector3f()}})};
    cl::Clip negative;
    // There is only one key, so its order cannot be wrong. The negative time alone is refused,
    // with the same message as keys that run backwards.
    negative.floats = {cl::Active("Child", {{-0.1f, 1.0f}})};
    cl::Clip empty;
    // Unlike the description with nothing in it, this one names a property but gives it an empty
    // list of keys, and it gets a message of its own.
    empty.scales = {cl::Scale("", {})};
    cl::Clip rate;
    // The scale is keyed properly, so the sample rate is the only thing left to refuse.
    rate.sampleRate = 0.0f;
    rate.scales = {cl::Scale("", {{0.0f, Vector3f(1, 1, 1)}})};
    const Case cases[] = {
        {"nothing keyed", none, "no property is keyed"},
        {"keys backwards", backwards, "not in time order"},
        {"a negative time", negative, "not in time order"},
        {"a property without keys", empty, "has no keys"},
        {"no sample rate", rate, "sample rate"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so a message logged by an earlier case cannot satisfy a
        // later one.
        LogCapture log;
        EXPECT_EQ(nullptr, cl::NewAnimationClip(c.clip)) << c.what;
        EXPECT_NE(std::string::npos, log.Text().find(c.message)) << c.what << ": " << log.Text();
    }
}

// Three Animators share the same frames. The phases are checked first, as they are fixed once the
// Animators are bound, and then the clocks, by stopping the scaled time.
TEST_F(AnimatorComponentTest, UpdateModesChooseThePhasesAndTheClock)
{
    Animator* normal = NewAnimator(kCullAlwaysAnimate, kAnimatorUpdateNormal);
    Animator* unscaled = NewAnimator(kCullAlwaysAnimate, kAnimatorUpdateUnscaledTime);
    Animator* physics = NewAnimator(kCullAlwaysAnimate, kAnimatorUpdateAnimatePhysics);
    // The normal and unscaled modes share a phase and differ only in their clock, while the
    // physics mode is evaluated in another one.
    EXPECT_EQ(normal->GetBinding()->updatePhase, 3);
    EXPECT_EQ(unscaled->GetBinding()->updatePhase, 3);
    EXPECT_EQ(physics->GetBinding()->updatePhase, 0);
    dynamic_array<DirectorPhaseCallbackEntry> callbacks;
    physics->GetPhaseCallbacks(callbacks);
    ASSERT_EQ(callbacks.size(), 2u);
    EXPECT_EQ(callbacks[0].phase, 0);
    EXPECT_EQ(callbacks[1].phase, 1);

    // Lets both states start running before their times are noted.
    Frame();
    Frame();
    const float normalBefore = Machine(*normal).m_CurrentStatePreviousTime;
    const float unscaledBefore = Machine(*unscaled).m_CurrentStatePreviousTime;
    // Scaled time stands still from here on, while the test clock goes on. Two frames are 0.2 s of
    // unscaled time, and the check asks for more than 0.15 to leave room for rounding.
    GetTimeManager().SetTimeScale(0.0f);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(Machine(*normal).m_CurrentStatePreviousTime, normalBefore);
    EXPECT_GT(Machine(*unscaled).m_CurrentStatePreviousTime, unscaledBefore + 0.15f);
    GetTimeManager().SetTimeScale(1.0f);
}

// An Animator without any renderer counts as not visible, so this culling mode keeps its write
// pass from running. The state machine must still advance.
TEST_F(AnimatorComponentTest, AnAnimatorWithoutRendererInCullingModeOneStillSteps)
{
    Animator* animator = NewAnimator(kCullUpdateTransforms, kAnimatorUpdateNormal, false);
    EXPECT_FALSE(animator->IsVisible());
    Show(*animator);
    Frame();
    Frame();
    EXPECT_EQ(Machine(*animator).m_CurrentStateIndex, 1u);
    // The write pass never runs, but the evaluation's root step still moves
    // the object (its curves are the root's).
    EXPECT_NEAR(animator->GetGameObject().GetTransform().GetLocalPosition().y, Machine(*animator).m_CurrentStatePreviousTime,
                1e-4f);

    // A renderer added later is observed.
    AddComponent(animator->GetGameObject(), kClassSpriteRenderer, nullptr);
    // The Animator was bound when the renderer arrived, so it has to notice the addition by
    // itself, without a new controller or a frame.
    EXPECT_EQ(animator->GetObservedRenderers().size(), 1u);
}

// Compares what goes on while nothing can be seen, the state and its time, with what waits, the
// written values, and then checks that becoming visible makes up for the difference.
TEST_F(AnimatorComponentTest, AnInvisibleCompletelyCulledAnimatorCatchesUpWhenSeen)
{
    Animator* animator = NewAnimator(kCullCompletely);
    Frame();
    Frame();  // the first evaluation is over
    Show(*animator);
    Renderer(*animator)->BecameInvisible();
    // Seven frames take the state past 0.5 s, where the clip switches to sprite B. With fewer, the
    // renderer would rightly still show A and the catch-up could not be seen.
    for (int i = 0; i < 7; ++i)
        Frame();
    EXPECT_EQ(Machine(*animator).m_CurrentStateIndex, 1u);  // the machine steps
    EXPECT_EQ(Renderer(*animator)->GetSprite(), spriteA);   // nothing is written
    const float t = Machine(*animator).m_CurrentStatePreviousTime;
    // Guards the last check: only past 0.5 s does sprite B prove that the skipped write was made
    // up for.
    ASSERT_GT(t, 0.5f);
    // No Frame follows, so the write has to happen inside this call.
    Renderer(*animator)->BecameVisible();
    EXPECT_EQ(Renderer(*animator)->GetSprite(), spriteB);  // caught up at once
}

// The message only invalidates. Building again is left to the next evaluation, so the Animator is
// unbound for the time between the two.
TEST_F(AnimatorComponentTest, ModificationMessagesDropTheBindingsAndTheNextPassRebuildsThem)
{
    Animator* animator = NewAnimator();
    ASSERT_TRUE(animator->HasCompleteBindings());
    // No avatar was set, so the Animator uses a constant it made itself and has to free.
    EXPECT_TRUE(animator->GetAvatarData().m_OwnsAvatarConstant);
    MessageData data;
    animator->GetGameObject().SendMessage(kDidModifyAvatar, data);
    EXPECT_FALSE(animator->HasCompleteBindings());
    Frame();
    EXPECT_TRUE(animator->HasCompleteBindings());
}

// The controller goes away without the Animator being told through its setter. Two frames follow,
// so that both the frame that notices and one that runs without any controller are covered.
TEST_F(AnimatorComponentTest, ADestroyedControllerLeavesTheAnimatorPlayingNothing)
{
    Animator* animator = NewAnimator();
    Frame();
    Object::DestroySingleObject(animator->GetRuntimeAnimatorController());
    Frame();
    Frame();
    EXPECT_FALSE(animator->HasCompleteBindings());
}

// A script destroys the clip of the state that plays: the Animator binds
// again (from the default state, as after any change of a clip) to the
// controller without it, and plays that state as one whose clip is
// missing: its time runs on, nothing is written and nothing logged.
TEST_F(AnimatorComponentTest, AClipDestroyedWhileItsStatePlaysLeavesTheStatePlayingNoClip)
{
    Animator* animator = NewAnimator();
    Frame();
    Show(*animator);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    ASSERT_EQ(Machine(*animator).m_CurrentStateIndex, 1u);
    // Kept as the value that must not change any more. It is above zero, so a reset to the start
    // position would be noticed too.
    const float y = animator->GetGameObject().GetTransform().GetLocalPosition().y;
    ASSERT_GT(y, 0.0f);

    // The capture starts before the clip is destroyed, so the binding that follows is covered as
    // well, and the check at the end demands complete silence.
    LogCapture log;
    DestroyObjectHighLevel(showClip);
    // The pointer would otherwise refer to a destroyed clip, and NewController would put it into a
    // controller.
    showClip = nullptr;
    Frame();
    ASSERT_TRUE(animator->HasCompleteBindings());
    // Needed again, since the new binding began in the default state with its parameters as at the
    // start.
    Show(*animator);
    // Below any state time, so the first pass accepts a time of 0 and each later one demands
    // progress.
    float time = -1.0f;
    for (int frame = 0; frame < 4; ++frame)
    {
        Frame();
        ASSERT_TRUE(animator->HasCompleteBindings()) << "frame " << frame;
        EXPECT_EQ(Machine(*animator).m_CurrentStateIndex, 1u) << "frame " << frame;
        EXPECT_GT(Machine(*animator).m_CurrentStatePreviousTime, time) << "frame " << frame;
        time = Machine(*animator).m_CurrentStatePreviousTime;
        // An exact comparison on purpose: nothing may write the position, not even the same value
        // worked out again with a rounding difference.
        EXPECT_EQ(animator->GetGameObject().GetTransform().GetLocalPosition().y, y) << "frame " << frame;
        EXPECT_EQ(Renderer(*animator)->GetSprite(), spriteA) << "frame " << frame;
    }
    EXPECT_EQ(log.Stop(), "");
}

// Stored data whose game object lost its entry for the Animator: the load's
// check gives the entry back, so the game object's destruction takes the
// Animator along instead of leaving it pointing at a freed game object.
TEST_F(AnimatorComponentTest, TheConsistencyCheckGivesTheGameObjectItsEntryBack)
{
    GameObject* go = CreateGameObjectWithComponents("Owner", "Transform", nullptr);
    // Produced directly instead of through AddComponent, which would enter it in the object's
    // list. The next call sets the link in one direction only, from the Animator to its object.
    Animator* animator =
        static_cast<Animator*>(Object::Produce(kClassAnimator, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    animator->SetGameObjectInternal(go);
    LogCapture log;
    animator->CheckConsistency();
    EXPECT_NE(go->GetComponentIndex(animator), -1);
    EXPECT_EQ(log.Count("GameObject does not reference component Animator"), 1);
    // Noted before the destruction, as the pointer must not be used afterwards. Looking up the ID
    // then tells whether the Animator is really gone.
    const InstanceID id = animator->GetInstanceID();
    DestroyObjectHighLevel(go);
    EXPECT_EQ(FindLiveObject(id), nullptr);
}

TEST_F(AnimatorComponentTest, TheSettingsRoundTripAndOlderDataChoosesTheUpdateMode)
{
    Animator* animator = NewAnimator();
    animator->SetCullingMode(kCullCompletely);
    animator->SetApplyRootMotion(true);
    // Two settings are moved away from their defaults before the call, so the checks below show
    // that they were put back and not just never set.
    animator->Reset();
    EXPECT_EQ(animator->GetCullingMode(), 0);
    EXPECT_FALSE(animator->GetApplyRootMotion());
    EXPECT_EQ(animator->GetUpdateMode(), 0);
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
}
}

namespace
{
// The stored form of version 2: the update mode was a flag.
struct OlderAnimatorSettings
{
    // The values differ from a new Animator's defaults where a test looks at them: the culling
    // mode, the physics flag, root motion and the missing transform hierarchy. Seeing them in the
    // Animator proves they were read from the data.
    uint8_t m_Enabled = 1;
    PPtr<AvatarReferenceTag> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int32_t m_CullingMode = 2;
    bool m_AnimatePhysics = true;
    bool m_ApplyRootMotion = true;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = false;
    bool m_AllowConstantClipSamplingOptimization = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Names, order and alignment define the layout. Each run of small fields is padded to four
        // bytes: the enabled flag by three, the three bools by one and the last two by two.
        // Leaving out an Align would shift everything behind it.
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(m_Avatar, "m_Avatar");
        transfer.Transfer(m_Controller, "m_Controller");
        transfer.Transfer(m_CullingMode, "m_CullingMode");
        transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
        transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion");
        transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending");
        transfer.Align();
        transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy");
        transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
        transfer.Align();
    }
};

// An Animator with no game object, as a load creates it before its data is read. Tests that need
// one on an object attach it with AddComponentInternal after its settings have been read.
Animator* NewBareAnimator()
{
    return static_cast<Animator*>(Object::Produce(kClassAnimator, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

// Returns the object's stored form as one run of bytes. The writer collects blocks, so the
// transfer must be completed before they are gathered, or the last part could be missing.
std::vector<uint8_t> WriteAnimatorObject(Animator& animator)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    animator.VirtualRedirectTransfer(transfer);
    EXPECT_TRUE(transfer.CompleteWriting());
    return CollectBlocks(writer);
}

// The tree describes how the bytes were laid out, which may differ from the Animator's present
// layout. That lets the same path read both current data and the older form.
void ReadAnimatorVersioned(Animator& animator, const std::vector<uint8_t>& bytes, const TypeTree& tree)
{
    VectorCacheReader source(bytes, 4096);
    VersionedRead transfer;
    transfer.InitRead(tree.Root(), 0, bytes.size(), 0, kMemSerialization).InitRead(source, 0, bytes.size());
    TransferObjectVersioned(animator, transfer);
}
}

// Writes an Animator with unusual settings, reads it back in two ways and compares the results,
// then reads data in the older layout, where the update mode has to be derived from a flag.
TEST_F(AnimatorComponentTest, TheStoredSettingsRoundTripInEveryReadKind)
{
    Animator* source = NewBareAnimator();
    source->SetCullingMode(kCullCompletely);
    source->SetUpdateMode(kAnimatorUpdateUnscaledTime);
    source->SetApplyRootMotion(true);
    const std::vector<uint8_t> bytes = WriteAnimatorObject(*source);
    // The game object and enabled flag, the two references, the two modes, two
    // aligned pairs of bools.
    EXPECT_EQ(bytes.size(), 12u + 4u + 12u + 12u + 4u + 4u + 4u + 4u);

    Animator* binary = NewBareAnimator();
    {
        VectorCacheReader reader(bytes, 4096);
        BinaryRead transfer(0, kMemSerialization);
        transfer.GetCachedReader().InitRead(reader, 0, bytes.size());
        binary->VirtualRedirectTransfer(transfer);
        // The reader has to stop exactly at the end. Stopping short or running over would mean
        // that reading and writing disagree about the layout.
        EXPECT_EQ(transfer.GetCachedReader().End(), bytes.size());
    }
    TypeTree tree;
    // Generated from the object itself, so the tree matches the bytes written above and the
    // versioned read has nothing to convert.
    GenerateTypeTree(*source, tree, 0);
    Animator* versioned = NewBareAnimator();
    ReadAnimatorVersioned(*versioned, bytes, tree);
    for (Animator* read : {binary, versioned})
    {
        EXPECT_EQ(read->GetCullingMode(), kCullCompletely);
        EXPECT_EQ(read->GetUpdateMode(), kAnimatorUpdateUnscaledTime);
        EXPECT_TRUE(read->GetApplyRootMotion());
        EXPECT_TRUE(read->GetHasTransformHierarchy());
        // Writing the copy again has to give the same bytes, which also covers stored fields that
        // have no check of their own here.
        EXPECT_EQ(WriteAnimatorObject(*read), bytes);
    }

    OlderAnimatorSettings older;
    const std::vector<uint8_t> olderBytes = WriteBytes(older, "Animator");
    TypeTree olderTree;
    GenerateTypeTree(older, "Animator", olderTree, 0);
    // The conversion depends on the version on the tree's root node. At 2, the stored
    // m_AnimatePhysics flag is turned into an update mode, so true becomes
    // kAnimatorUpdateAnimatePhysics.
    olderTree.GetNodes()[0].m_Version = 2;
    Animator* converted = NewBareAnimator();
    ReadAnimatorVersioned(*converted, olderBytes, olderTree);
    EXPECT_EQ(converted->GetUpdateMode(), kAnimatorUpdateAnimatePhysics);
    EXPECT_EQ(converted->GetCullingMode(), kCullCompletely);
    EXPECT_FALSE(converted->GetHasTransformHierarchy());
}

// ---- Script calls and the animation module ----

TEST(AnimatorScriptCallTest, NamesHashToTheirSignedCrc)
{
    // The CRC-32 of "abc" is 0x352441C2. Its top bit is clear, so the signed value stays positive.
    EXPECT_EQ(Animator::StringToHash("abc", 3), 891568578);
    EXPECT_EQ(Animator::StringToHash("", 0), 0);
    // With length 0 the pointer is never read, so null is as good as an empty text.
    EXPECT_EQ(Animator::StringToHash(nullptr, 0), 0);
    EXPECT_LT(Animator::StringToHash("Show", 4), 0) << "read as a signed value";
    char text[128];
    EXPECT_TRUE(FormatAnimatorParameterOutcome(kParameterMissing, "hit", text, sizeof(text)));
    EXPECT_STREQ(text, "Parameter 'hit' does not exist.");
    EXPECT_TRUE(FormatAnimatorParameterOutcome(kParameterWrongType, "show", text, sizeof(text)));
    EXPECT_STREQ(text, "Parameter type 'show' does not match.");
    EXPECT_TRUE(FormatAnimatorParameterOutcome(kParameterDrivenByCurve, "x", text, sizeof(text)));
    EXPECT_STREQ(text, "Parameter 'x' is controlled by a curve.");
    // Once any node has taken the value there is nothing to report, even if another one lacks the
    // parameter, so no message is made.
    EXPECT_FALSE(FormatAnimatorParameterOutcome(kParameterDone | kParameterMissing, "x", text, sizeof(text)));
}

// Outcomes are bits, so answers from several controller nodes can be combined. Here there is
// either no tree or exactly one controller, and each call gives a single outcome.
TEST_F(AnimatorComponentTest, SettersAnswerTheOutcomesOfTheTreesControllerNodes)
{
    GameObject* go = CreateGameObjectWithComponents("Bare", "Transform", nullptr);
    Animator* bare = static_cast<Animator*>(AddComponent(*go, kClassAnimator, nullptr));
    EXPECT_EQ(bare->SetBool(int32_t(kActShow), true), uint32_t(kParameterNoTree));
    EXPECT_EQ(bare->SetInteger(int32_t(kActShow), 1), uint32_t(kParameterNoTree));
    EXPECT_EQ(bare->SetTrigger(int32_t(kActShow)), uint32_t(kParameterNoTree));
    EXPECT_EQ(bare->ResetTrigger(int32_t(kActShow)), uint32_t(kParameterNoTree));

    Animator* animator = NewAnimator();
    EXPECT_EQ(animator->SetBool(int32_t(kActShow), true), uint32_t(kParameterDone));
    // The parameter exists but is a bool, which is told apart from an ID that no parameter has.
    EXPECT_EQ(animator->SetInteger(int32_t(kActShow), 1), uint32_t(kParameterWrongType));
    EXPECT_EQ(animator->SetTrigger(0xDEAD), uint32_t(kParameterMissing));
    Frame();
    EXPECT_EQ(Machine(*animator).m_CurrentStateIndex, 1u);

    // Play restarts the state; a speed of -1 stops the clock, 2 doubles it.
    Frame();
    Frame();
    animator->PlayState(int32_t(kActShowState), 0, 0.0f);
    // The frame that carries out the request evaluates the state at the requested time, 0, and
    // does not add its own 0.1 s.
    Frame();
    EXPECT_NEAR(Machine(*animator).m_CurrentStatePreviousTime, 0.0f, 1e-5f);
    // Negative speeds are raised to 0, so the clock stops instead of running backwards.
    animator->SetSpeed(-1.0f);
    EXPECT_EQ(animator->GetSpeed(), 0.0f);
    Frame();
    EXPECT_NEAR(Machine(*animator).m_CurrentStatePreviousTime, 0.0f, 1e-5f);
    animator->SetSpeed(2.0f);
    Frame();
    // One frame of 0.1 s at speed 2, starting from 0.
    EXPECT_NEAR(Machine(*animator).m_CurrentStatePreviousTime, 0.2f, 1e-5f);
}

TEST_F(AnimatorComponentTest, TheModuleMapsBonesOnlyForAnAnimatorWithoutHierarchy)
{
    IAnimation* animation = GetIAnimation();
    ASSERT_NE(animation, nullptr);
    Animator* animator = NewAnimator();
    // Filled with a value that the mapping does not write, so that untouched outputs can be
    // recognised.
    int16_t indices[2] = {7, 7};
    const uint32_t bones[2] = {11, 12};
    // Refused because the Animator has a transform hierarchy, even though no bones are asked for.
    // The same empty request succeeds below for the Animator without one.
    EXPECT_FALSE(animation->GetSkeletonBoneIndices(*animator, bones, 0, indices));

    GameObject* go = CreateGameObjectWithComponents("Optimized", "Transform", nullptr);
    Animator* optimized = NewBareAnimator();
    {
        OlderAnimatorSettings settings;  // "m_HasTransformHierarchy" false
        const std::vector<uint8_t> bytes = WriteBytes(settings, "Animator");
        TypeTree tree;
        GenerateTypeTree(settings, "Animator", tree, 0);
        tree.GetNodes()[0].m_Version = 2;
        ReadAnimatorVersioned(*optimized, bytes, tree);
    }
    // Attached only after its settings were read, so it already has no transform hierarchy when it
    // joins the object.
    go->AddComponentInternal(optimized);
    EXPECT_TRUE(animation->GetSkeletonBoneIndices(*optimized, bones, 0, indices));
    LogCapture log;
    // There is no avatar, so the first bone cannot be found: its output becomes -1 and the mapping
    // stops there without looking at the second.
    EXPECT_FALSE(animation->GetSkeletonBoneIndices(*optimized, bones, 2, indices));
    EXPECT_EQ(indices[0], -1);
    EXPECT_EQ(indices[1], 7) << "later outputs stay";
    EXPECT_EQ(LogCapture::CountMessages("The input bones do not match the skeleton of the Avatar(NULL).\nPlease check if the "
                                        "Avatar is generated in optimized mode, or if the Avatar is valid for the attached "
                                        "SkinnedMeshRenderer."),
              1);
    // The addresses are compared: the module has to hand out the Animator's own fence, as waiting
    // on a copy would miss later work.
    EXPECT_EQ(&animation->GetAnimatorFence(*optimized), &optimized->GetEvaluationFence());
}

TEST_F(AnimatorComponentTest, TheSkinningJobWithoutAPoseWritesIdentities)
{
    Animator* animator = NewAnimator();
    Matrix4x4f output[2];
    // An off-diagonal element that an identity has as 0, so the check below shows that the job
    // overwrote the output.
    output[0].m_Data[1] = 5.0f;
    // Allocated from temporary job memory and constructed in place, the way a job receives its
    // data, not as a local variable.
    AnimatorSkinningJobData* job = static_cast<AnimatorSkinningJobData*>(
        AllocateMemory(sizeof(AnimatorSkinningJobData), 16, kMemTempJobAlloc));
    new (job) AnimatorSkinningJobData();
    job->animator = animator;
    job->boneCount = 2;
    job->output = output;
    LogCapture log;
    AnimatorSkinningJob(job);
    EXPECT_EQ(LogCapture::CountMessages("no animated pose. thread failure."), 1);
    // In a 4 by 4 matrix stored as 16 values the diagonal is at 0, 5, 10 and 15, which are the
    // multiples of 5.
    for (const Matrix4x4f& matrix : output)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(matrix.m_Data[i], i % 5 == 0 ? 1.0f : 0.0f);
}

// The inverse of a rigid frame is the transposed rotation and the translation turned back by it.
// This covers a frame whose axis has no length and so gives no rotation, and one whose axes are
// scaled.
TEST(AnimatorSkinningTest, ADegenerateRootFrameInvertsToItsTranslationAlone)
{
    kinovar::SkeletonMatrix root;
    root.m_Col[0] = kinovar::float4(0, 0, 0, 0);
    root.m_Col[1] = kinovar::float4(0, 2, 0, 0);
    root.m_Col[2] = kinovar::float4(0, 0, 2, 0);
    root.m_Col[3] = kinovar::float4(1, 2, 3, 0);
    // One axis without length is enough to give up the whole rotation: the other two, of length 2,
    // are valid but are not used either. What remains is the translation (1, 2, 3) negated.
    const kinovar::SkeletonMatrix inverse = kinovar::InverseRigidFrame(root);
    const float expected[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, -2, -3}};
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_FLOAT_EQ(inverse.m_Col[c].x, expected[c][0]);
        EXPECT_FLOAT_EQ(inverse.m_Col[c].y, expected[c][1]);
        EXPECT_FLOAT_EQ(inverse.m_Col[c].z, expected[c][2]);
    }
    // A scaled, turned frame: its rotation only, inverted.
    root.m_Col[0] = kinovar::float4(0, 3, 0, 0);
    root.m_Col[1] = kinovar::float4(-3, 0, 0, 0);
    // The axes have lengths 3, 3 and 2, and all are brought to length 1 first, so the frame is a
    // quarter turn about z. Without that step the results would carry the scale along.
    const kinovar::SkeletonMatrix turned = kinovar::InverseRigidFrame(root);
    EXPECT_FLOAT_EQ(turned.m_Col[0].y, -1.0f);  // x axis (0, 1, 0) transposed
    EXPECT_FLOAT_EQ(turned.m_Col[3].x, -2.0f);  // -(x . t) = -(0, 1, 0) . (1, 2, 3)
}

// With no clips there is nothing to bind to a property, but the Animator must still count as
// completely bound. If it did not, each frame would bind again and start over in the first state.
TEST_F(AnimatorComponentTest, AControllerWithoutClipsKeepsItsStateAcrossFrames)
{
    act::Controller description;
    act::Parameter show;
    show.id = kActShow;
    show.type = kinovar::kValueBool;
    description.parameters = {show};
    act::StateMachine machine;
    for (uint32_t id : {uint32_t(kActIdle), uint32_t(kActShowState)})
    {
        act::State state;
        state.nameID = state.pathID = state.fullPathID = id;
        // No blend tree: the state has no motion but can still be entered and left.
        state.treeIndices = {-1};
        machine.states.push_back(state);
    }
    act::Transition toShow;
    act::Condition condition;
    condition.eventID = kActShow;
    toShow.conditions = {condition};
    toShow.destination = 1;
    machine.states[0].transitions = {toShow};
    description.stateMachines = {machine};
    description.layers = {act::Layer{}};
    AnimatorController* controller = act::NewAnimatorController(description, "NoClips", 0);
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    GameObject* go = CreateGameObjectWithComponents("Panel", "Transform", nullptr);
    Animator* animator = static_cast<Animator*>(AddComponent(*go, kClassAnimator, nullptr));
    animator->SetRuntimeAnimatorController(controller);
    Frame();
    EXPECT_TRUE(animator->HasCompleteBindings());
    EXPECT_EQ(animator->SetBool(int32_t(kActShow), true), uint32_t(kParameterDone));
    // Kept for comparison, since binding again would put another node in its place and lose the
    // state and parameter values held by this one.
    AnimatorControllerPlayable* node = animator->GetControllerPlayable();
    Frame();
    Frame();
    EXPECT_EQ(animator->GetControllerPlayable(), node);
    EXPECT_EQ(Machine(*animator).m_CurrentStateIndex, 1u);
}

// A clip can animate a controller's parameter through a binding to the Animator class whose
// attribute is the parameter's ID. From then on the curve owns the value, and scripts can read it
// but not set it.
TEST_F(AnimatorComponentTest, AParameterACurveDrivesRefusesSettersAndReadsTheCurve)
{
    const uint32_t speedID = 0x5BEED;
    AnimationClip* driving = static_cast<AnimationClip*>(
        Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    kinovar::ClipMuscleConstant& muscle = *driving->CreateMuscleConstant();
    kinovar::memory::ChainedAllocator& blocks = driving->GetClipAllocator();
    kinovar::Clip* data = kinovar::CreateBlobRecord<kinovar::Clip>(&blocks);
    muscle.m_Clip.Set(data);
    muscle.m_StopTime = 1.0f;
    driving->SetMuscleClipSize(1);
    // A position first, so the driving float is not the table's first value.
    kinovar::ResizeBlobArray(data->m_ConstantClip.data, 4, &blocks);
    const float constants[] = {0.0f, 2.0f, 0.0f, 0.75f};
    for (uint32_t i = 0; i < 4; ++i)
        data->m_ConstantClip.data[i] = constants[i];
    driving->GetGenericBindings().push_back(ActBinding(kClassTransform, 1, 0, false));
    driving->GetGenericBindings().push_back(ActBinding(kClassAnimator, speedID, 0, false));
    driving->AwakeFromLoad(kDefaultAwakeFromLoad);

    act::Controller description;
    act::Parameter speed;
    speed.id = speedID;
    speed.type = kinovar::kValueFloat;
    description.parameters = {speed};
    act::StateMachine machine;
    act::State state;
    state.nameID = 9;
    state.treeIndices = {0};
    act::BlendNode leaf;
    leaf.clipID = 0;
    leaf.duration = 1.0f;
    state.trees = {{leaf}};
    machine.states = {state};
    description.stateMachines = {machine};
    description.layers = {act::Layer{}};
    AnimatorController* controller = act::NewAnimatorController(description, "Driven", 1);
    controller->GetAnimationClips()[0] = PPtr<AnimationClip>(driving);
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    GameObject* go = CreateGameObjectWithComponents("Driven", "Transform", nullptr);
    Animator* animator = static_cast<Animator*>(AddComponent(*go, kClassAnimator, nullptr));
    animator->SetRuntimeAnimatorController(controller);
    Frame();
    Frame();
    AnimatorControllerPlayable* node = animator->GetControllerPlayable();
    // The refused value differs from the curve's 0.75, so the read that follows would reveal it if
    // it had been stored.
    EXPECT_EQ(node->SetFloat(speedID, 3.0f), uint32_t(kParameterDrivenByCurve));
    float value = 0.0f;
    EXPECT_EQ(node->GetFloat(speedID, value), uint32_t(kParameterDone));
    EXPECT_FLOAT_EQ(value, 0.75f);
    EXPECT_FLOAT_EQ(go->GetTransform().GetLocalPosition().y, 2.0f);
}

// A tree built by hand with two controllers, of which only one has the parameter. It shows how the
// answers of several nodes are put together and which calls reach all nodes or only the Animator's
// own.
TEST_F(AnimatorComponentTest, ASettersOutcomeIsOrderedOverEveryControllerNodeOfTheTree)
{
    AnimatorController* withShow = NewController();
    act::Controller bare;
    bare.stateMachines = {act::StateMachine{}};
    bare.stateMachines[0].states = {act::State{}};
    bare.layers = {act::Layer{}};
    AnimatorController* withoutShow = act::NewAnimatorController(bare, "Bare", 0);
    // The whole tree is made from this allocator and has to be given back to it, so it must live
    // until DestroyTree at the end.
    kinovar::memory::KinovarAllocator allocator(kMemAnimation);
    AnimationMixerPlayable* root = AnimationPlayable::Create<AnimationMixerPlayable>(allocator);
    for (AnimatorController* controller : {withShow, withoutShow})
    {
        AnimatorControllerPlayable* node = AnimationPlayable::Create<AnimatorControllerPlayable>(allocator);
        node->SetController(controller);
        // The controller with the parameter is connected first and becomes input 0, which the last
        // check relies on.
        Playable::Connect(node, root, 0, -1);
    }
    GameObject* go = CreateGameObjectWithComponents("Scripted", "Transform", nullptr);
    Animator* animator = static_cast<Animator*>(AddComponent(*go, kClassAnimator, nullptr));
    animator->Play(root, nullptr);
    // The Update is called directly with one entry for this Animator's binding, in place of a
    // frame in which the director would gather such entries.
    dynamic_array<BindingEntry> entries(kMemTempAlloc);
    entries.push_back(BindingEntry{animator->GetBinding(), animator, 0, root, 0});
    Animator::Update(entries, true, false, true);  // the Animator adopts the tree
    ASSERT_EQ(animator->GetRoot(), root);
    // One node took the value and the other does not know it, so both bits are set.
    EXPECT_EQ(animator->SetBool(int32_t(kActShow), true), uint32_t(kParameterDone | kParameterMissing));
    EXPECT_EQ(animator->SetTrigger(int32_t(kActShow)), uint32_t(kParameterDone)) << "the first node only (the other lacks it)";
    animator->PlayState(int32_t(kActShowState), 0, 0.0f);  // no own controller node: nothing
    EXPECT_FALSE(static_cast<AnimatorControllerPlayable*>(root->GetAnimationInput(0))->GetLayerStateMachineMemory(0)
                     ->m_ActiveGotoState);

    // The Animator goes first, and the frame after it lets the director drop its binding. Only
    // then is nothing left that refers to the tree, and its nodes can be released and destroyed.
    DestroyObjectWithChecks(animator);
    Frame();
    ReleaseAnimationPlayableTree(*root);
    root->DestroyTree(allocator);
}

// The avatar's skeleton may begin below the Animator. The root is found by looking for the object
// named like the skeleton's first node below its root and taking that object's parent.
TEST_F(AnimatorComponentTest, BindingsHangFromTheAvatarsSkeletonRootFoundBelowTheAnimator)
{
    Animator* animator = NewAnimator();
    Transform& own = animator->GetGameObject().GetTransform();
    GameObject* model = CreateGameObjectWithComponents("Model", "Transform", nullptr);
    GameObject* hips = CreateGameObjectWithComponents("Hips", "Transform", nullptr);
    model->GetTransform().SetParent(&own);
    hips->GetTransform().SetParent(&model->GetTransform());

    // A rig whose node below the root is "Hips": the model is its root.
    rig_builder::Rig rig({-1, 0}, {0u, ComputeNameHash("Hips")});
    kinovar::memory::KinovarAllocator allocator(kMemAnimation);
    kinovar::AvatarConstant* found = kinovar::CreateAvatarConstant(&rig.skeleton(), &rig.ReferencePose(), nullptr,
                                                                   nullptr, nullptr, -1, kinovar::xform(), allocator);
    // The constant stays the test's property: the Animator only refers to it, and the test
    // destroys it at the end, after the Animator has let go of it.
    animator->SetAvatarConstant(found);
    EXPECT_EQ(animator->GetAvatarConstant(), found);
    // "Hips" was found two levels down, so its parent, the model, is the root, not the Animator's
    // own object.
    EXPECT_EQ(animator->GetAvatarData().m_AvatarRoot, &model->GetTransform());
    Frame();

    // A rig nothing matches: the Animator's own transform.
    rig_builder::Rig other({-1, 0}, {0u, ComputeNameHash("Pelvis")});
    kinovar::AvatarConstant* unmatched = kinovar::CreateAvatarConstant(
        &other.skeleton(), &other.ReferencePose(), nullptr, nullptr, nullptr, -1, kinovar::xform(), allocator);
    animator->SetAvatarConstant(unmatched);
    EXPECT_EQ(animator->GetAvatarConstant(), unmatched);
    EXPECT_EQ(animator->GetAvatarData().m_AvatarRoot, &own);

    // Back to the default constant, which has no skeleton.
    animator->SetAvatarConstant(nullptr);
    EXPECT_EQ(animator->GetAvatarConstant()->m_AvatarSkeleton.IsNull(), true);
    EXPECT_EQ(animator->GetAvatarData().m_AvatarRoot, &own);
    Frame();
    // Safe to free only now, as the Animator is back on its default constant and a frame has run
    // with it.
    kinovar::DestroyAvatarConstant(found, allocator);
    kinovar::DestroyAvatarConstant(unmatched, allocator);
}

TEST_F(AnimatorComponentTest, AFreshAnimatorStartsUnboundWithItsDefaults)
{
    // Constructed by the class registry's factory, not yet loaded or bound.
    Animator* animator =
        static_cast<Animator*>(Object::Produce(kClassAnimator, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->GetSpeed(), 1.0f);
    EXPECT_EQ(animator->GetUpdateMode(), 0);
    EXPECT_EQ(animator->GetCullingMode(), 0);
    EXPECT_EQ(animator->GetAvatarInstanceID(), kInstanceIDNone);
    EXPECT_EQ(animator->GetRuntimeAnimatorController(), nullptr);
    EXPECT_EQ(animator->GetControllerPlayable(), nullptr);
    EXPECT_EQ(animator->GetRoot(), nullptr);
    EXPECT_FALSE(animator->GetApplyRootMotion());
    EXPECT_FALSE(animator->GetLinearVelocityBlending());
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    EXPECT_TRUE(animator->GetAllowConstantClipSamplingOptimization());
    EXPECT_EQ(animator->GetDeltaPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(animator->GetDeltaRotation(), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    // The request is idle: the start time and the target are both -1, which no real request uses.
    const AnimatorTargetRequest& target = animator->GetTargetRequest();
    EXPECT_EQ(target.m_StartTime, -1.0f);
    EXPECT_EQ(target.m_Target, -1);
    EXPECT_EQ(target.m_Rotation, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(target.m_PositionWeight, Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(target.m_RotationWeight, 0.0f);
    EXPECT_TRUE(animator->GetFireEvents());
    EXPECT_EQ(animator->GetRecorderMode(), 0);
    EXPECT_TRUE(animator->GetPendingEvents().empty());
    EXPECT_EQ(animator->GetPendingEvents().get_memory_label(), kMemTempJobAlloc);
    // Unbound: no avatar records, no clip bindings, so no pass has anything
    // to fire events from.
    EXPECT_FALSE(animator->GetAvatarData().m_IsReady);
    EXPECT_EQ(animator->GetAvatarData().m_AvatarConstant, nullptr);
    EXPECT_EQ(animator->GetControllerBindings().m_Bindings, nullptr);
    EXPECT_FALSE(animator->HasCompleteBindings());
    // It was never attached to an object or bound, so destroying it also checks that an Animator
    // can go from this state.
    Object::DestroySingleObject(animator);
}

// The clips have no muscle curves, so each frame solves the human pose with all muscles at zero.
// What is checked is that this pose reaches the transforms and replaces what was set by hand.
TEST_F(AnimatorComponentTest, AHumanoidAnimatorWritesItsRigFromThePoseEveryFrame)
{
    Animator* animator = NewAnimator();
    Transform& own = animator->GetGameObject().GetTransform();
    // The hierarchy the rig's path IDs name, under the Animator.
    const std::vector<const char*> names = rig_builder::HumanoidRig::NodeNames();
    const std::vector<int32_t> parents = rig_builder::HumanoidRig::Parents();
    // Node 0 is the Animator's own transform and needs no object, so the loop starts at 1. It
    // relies on each parent being listed before its children, or a child would be hung under the
    // root.
    std::vector<Transform*> nodes(names.size(), &own);
    for (size_t i = 1; i < names.size(); ++i)
    {
        GameObject* go = CreateGameObjectWithComponents(names[i], "Transform", nullptr);
        go->GetTransform().SetParent(nodes[size_t(parents[i])]);
        nodes[i] = &go->GetTransform();
    }
    // With path IDs the rig's nodes can be matched to the objects just created. The test that only
    // counts IK callbacks uses a rig without them, as it moves no transforms.
    rig_builder::HumanoidRig rig(rig_builder::HumanoidRig::PathIDs());
    kinovar::memory::KinovarAllocator allocator(kMemAnimation);
    kinovar::AvatarConstant* avatar = kinovar::CreateAvatarConstant(&rig.skeleton(), &rig.ReferencePose(), nullptr,
                                                                    &rig.human(), nullptr, -1, kinovar::xform(), allocator);
    animator->SetAvatarConstant(avatar);
    ASSERT_EQ(animator->GetAvatarConstant(), avatar);
    EXPECT_EQ(animator->GetAvatarData().m_AvatarRoot, &own);

    // A forearm turned by hand goes back to the rest the zero muscles give.
    Transform& forearm = *nodes[size_t(rig.Node(15))];
    // A turn of 45 degrees about z: the sine and cosine of 22.5 degrees.
    forearm.SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.38268343f, 0.92387953f));
    Frame();
    Frame();
    const Quaternionf rest = forearm.GetLocalRotation();
    EXPECT_NEAR(rest.w, 1.0f, 1e-5f);
    // Only the rotation is driven here. Along x the forearm stays 0.3 from its parent, so the pose
    // has not changed the bone's length.
    EXPECT_NEAR(forearm.GetLocalPosition().x, -0.3f, 1e-5f) << "the rig's own bone lengths stay";
    EXPECT_TRUE(animator->HasCompleteBindings());
    const kinovar::AvatarOutput& output = *animator->GetAvatarData().m_AvatarOutput;
    ASSERT_NE(output.m_SkeletonPose, nullptr);
    EXPECT_TRUE(animator->GetAvatarData().m_AvatarMemory->m_SkeletonPoseOutputReady);

    // The same order ends each test with its own avatar: unset it, let GetAvatarConstant settle
    // the Animator on its default constant, and only then destroy the avatar it used before.
    animator->SetAvatarConstant(nullptr);
    animator->GetAvatarConstant();
    kinovar::DestroyAvatarConstant(avatar, allocator);
}

TEST_F(AnimatorComponentTest, AHumanoidAnimatorCallsOnAnimatorIKForTheLayersWithAnIKPass)
{
    // Read by NewController, so it has to be set before NewAnimator builds the controller.
    m_IKLayers = true;
    Animator* animator = NewAnimator();
    IKRecorder* recorder = static_cast<IKRecorder*>(AddComponent(animator->GetGameObject(), kClassIKRecorder, nullptr));
    ASSERT_NE(recorder, nullptr);
    rig_builder::HumanoidRig rig;
    kinovar::memory::KinovarAllocator allocator(kMemAnimation);
    kinovar::AvatarConstant* avatar = kinovar::CreateAvatarConstant(&rig.skeleton(), &rig.ReferencePose(), nullptr,
                                                                    &rig.human(), nullptr, -1, kinovar::xform(), allocator);
    // A frame before the avatar is set shows that the layer's IK flag alone is not enough and a
    // human rig is needed as well.
    Frame();
    EXPECT_TRUE(recorder->layers.empty()) << "not humanoid: no IK pass";
    animator->SetAvatarConstant(avatar);
    Frame();
    // Layer 0 has its IK pass off, so the one call is for layer index 1. The second frame adds
    // exactly one more entry.
    EXPECT_EQ(recorder->layers, std::vector<int32_t>{1});
    Frame();
    EXPECT_EQ(recorder->layers, (std::vector<int32_t>{1, 1}));
    animator->SetAvatarConstant(nullptr);
    animator->GetAvatarConstant();
    kinovar::DestroyAvatarConstant(avatar, allocator);
}

TEST_F(AnimatorComponentTest, AGoalSetInOnAnimatorIKMovesTheHandInTheSameFrame)
{
    m_IKLayers = true;
    Animator* animator = NewAnimator();
    Transform& own = animator->GetGameObject().GetTransform();
    const std::vector<const char*> names = rig_builder::HumanoidRig::NodeNames();
    const std::vector<int32_t> parents = rig_builder::HumanoidRig::Parents();
    std::vector<Transform*> nodes(names.size(), &own);
    for (size_t i = 1; i < names.size(); ++i)
    {
        GameObject* go = CreateGameObjectWithComponents(names[i], "Transform", nullptr);
        go->GetTransform().SetParent(nodes[size_t(parents[i])]);
        nodes[i] = &go->GetTransform();
    }
    IKRecorder* recorder = static_cast<IKRecorder*>(AddComponent(animator->GetGameObject(), kClassIKRecorder, nullptr));
    ASSERT_NE(recorder, nullptr);
    rig_builder::HumanoidRig rig(rig_builder::HumanoidRig::PathIDs());
    kinovar::memory::KinovarAllocator allocator(kMemAnimation);
    kinovar::AvatarConstant* avatar = kinovar::CreateAvatarConstant(&rig.skeleton(), &rig.ReferencePose(), nullptr,
                                                                    &rig.human(), nullptr, -1, kinovar::xform(), allocator);
    animator->SetAvatarConstant(avatar);
    ASSERT_EQ(animator->GetAvatarConstant(), avatar);
    Transform& hand = *nodes[size_t(rig.Node(17))];  // the left hand
    Frame();
    Frame();
    // The two frames before this let the pose reach the transforms, so this is the solved rest
    // position and not the one the objects were created with.
    const Vector3f rest = hand.GetPosition();

    // The callback puts the left hand's goal 0.1 below where it rests
    // (the character stands at the origin), fully weighted.
    const kinovar::float4 target(rest.x, rest.y - 0.1f, rest.z, 0.0f);
    // Runs inside the Frame call, between the pose being worked out and the arm being solved, so
    // the goal still counts for that frame. It captures locals by reference and must be cleared
    // before they go.
    recorder->onIK = [&](int32_t) {
        kinovar::HumanGoal& goal = animator->GetAvatarData().m_AvatarOutput->m_GoalHumanPose->m_GoalArray[2];
        goal.m_X.t = target;
        goal.m_WeightT = 1.0f;
    };
    Frame();
    const Vector3f moved = hand.GetPosition();
    const float off = std::sqrt((moved.x - target.x) * (moved.x - target.x) + (moved.y - target.y) * (moved.y - target.y) +
                                (moved.z - target.z) * (moved.z - target.z));
    // Within a centimetre: ten times nearer than where it rested.
    EXPECT_LT(off, 0.01f) << "the arm bends towards the goal in the frame the callback set it";
    // Nothing resets the goal by hand. That the hand returns shows that a goal lasts only for the
    // frame in which it is set.
    recorder->onIK = nullptr;
    Frame();
    EXPECT_NEAR(hand.GetPosition().y, rest.y, 1e-4f) << "without a goal the hand goes back";

    animator->SetAvatarConstant(nullptr);
    animator->GetAvatarConstant();
    kinovar::DestroyAvatarConstant(avatar, allocator);
}

TEST_F(AnimatorComponentTest, TheDefaultSkinningPoseIsHandedOutOnlyUntilTheFramesPoseIsWritten)
{
    // A two-node rig whose default pose lifts the child by 2.
    rig_builder::Rig rig({-1, 0}, {0u, ComputeNameHash("Bone")});
    // The root lies at (1, 0, 0) without a turn and the child at (0, 2, 0) below it, turned 90
    // degrees about z. The child's global position is therefore (1, 2, 0), as checked below.
    kinovar::SkeletonPose* defaults = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
    defaults->m_X[0].t = kinovar::float4(1.0f, 0.0f, 0.0f, 0.0f);
    defaults->m_X[1].t = kinovar::float4(0.0f, 2.0f, 0.0f, 0.0f);
    const float h = std::sqrt(0.5f);
    defaults->m_X[1].q = kinovar::float4(0.0f, 0.0f, h, h);
    kinovar::memory::KinovarAllocator allocator(kMemAnimation);
    kinovar::AvatarConstant* avatar = kinovar::CreateAvatarConstant(&rig.skeleton(), &rig.ReferencePose(), defaults, nullptr,
                                                                    nullptr, -1, kinovar::xform(), allocator);
    // The names a flattened hierarchy gives its exposed children.
    kinovar::ResizeBlobArray(avatar->m_SkeletonNameIDArray, 2, &rig.blocks());
    avatar->m_SkeletonNameIDArray[0] = 0u;
    avatar->m_SkeletonNameIDArray[1] = ComputeNameHash("Bone");
    // The pose is handed out in memory from this allocator and the caller owns it, so the same
    // allocator has to destroy it.
    kinovar::memory::KinovarAllocator temporary(kMemTempAlloc);

    // With a transform hierarchy there is no matrix pose to stand in for.
    Animator* withHierarchy = NewAnimator();
    withHierarchy->SetAvatarConstant(avatar);
    withHierarchy->GetAvatarConstant();
    EXPECT_EQ(withHierarchy->GetDefaultSkinningPose(temporary), nullptr);
    withHierarchy->SetAvatarConstant(nullptr);

    GameObject* go = CreateGameObjectWithComponents("Optimized", "Transform", "SpriteRenderer", nullptr);
    // The character stands away from the origin and is turned 90 degrees about y, so a global
    // matrix cannot be mistaken for a local one.
    go->GetTransform().SetLocalPosition(Vector3f(3.0f, 0.0f, -1.0f));
    go->GetTransform().SetLocalRotation(Quaternionf(0.0f, h, 0.0f, h));
    // The flattened rig's bone, exposed directly under the Animator.
    Transform& bone = CreateGameObjectWithComponents("Bone", "Transform", nullptr)->GetTransform();
    bone.SetParent(&go->GetTransform());
    // Far from the pose's place, so that the checks below prove the bone was written.
    bone.SetLocalPosition(Vector3f(9.0f, 9.0f, 9.0f));
    Animator* optimized = NewBareAnimator();
    {
        OlderAnimatorSettings settings;  // "m_HasTransformHierarchy" false
        // Without this the stored mode 2 would cull the Animator completely while it is not seen,
        // and no pose would be written.
        settings.m_CullingMode = 0;
        const std::vector<uint8_t> bytes = WriteBytes(settings, "Animator");
        TypeTree tree;
        GenerateTypeTree(settings, "Animator", tree, 0);
        tree.GetNodes()[0].m_Version = 2;
        ReadAnimatorVersioned(*optimized, bytes, tree);
    }
    go->AddComponentInternal(optimized);
    optimized->SetRuntimeAnimatorController(NewController());
    optimized->SetAvatarConstant(avatar);
    ASSERT_EQ(optimized->GetAvatarConstant(), avatar);
    // Asked for before the first frame, when only the avatar's default pose can answer. After that
    // frame the same call returns null, and users take the written pose instead.
    kinovar::SkeletonMatrixPose* pose = optimized->GetDefaultSkinningPose(temporary);
    ASSERT_NE(pose, nullptr);
    ASSERT_EQ(pose->m_X.count, 2u);
    EXPECT_EQ(pose->m_X[1].m_Col[3], kinovar::float4(1.0f, 2.0f, 0.0f, 0.0f)) << "global matrices of the default pose";
    kinovar::DestroySkeletonMatrixPose(pose, temporary);

    Frame();
    ASSERT_TRUE(optimized->HasCompleteBindings());
    EXPECT_TRUE(optimized->GetAvatarData().m_AvatarMemory->m_SkeletonPoseOutputReady);
    EXPECT_EQ(optimized->GetDefaultSkinningPose(temporary), nullptr) << "the frame's pose is written";
    // The bone's place is relative to the character, which is the skeleton's root node, so the
    // default pose's root offset of 1 does not appear in x.
    const Vector3f position = bone.GetLocalPosition();
    const Quaternionf rotation = bone.GetLocalRotation();
    EXPECT_NEAR(position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(position.y, 2.0f, 1e-5f) << "the exposed bone's local from the global matrices";
    EXPECT_NEAR(position.z, 0.0f, 1e-5f);
    // The dot product with the expected rotation (0, 0, h, h). Its absolute value is 1 for the
    // same rotation, as q and -q turn alike.
    EXPECT_NEAR(std::fabs(rotation.z * h + rotation.w * h), 1.0f, 1e-5f);
    const kinovar::SkeletonMatrixPose& global = *optimized->GetAvatarData().m_AvatarOutput->m_SkeletonMatrixPose;
    EXPECT_NEAR(global.m_X[1].m_Col[3].x, 3.0f, 1e-5f) << "the skinning pose is global, under the character";
    EXPECT_NEAR(global.m_X[1].m_Col[3].y, 2.0f, 1e-5f);
    optimized->SetAvatarConstant(nullptr);
    optimized->GetAvatarConstant();
    kinovar::DestroyAvatarConstant(avatar, allocator);
}

// A skinned mesh on the character, its one bone named after the skeleton's
// exposed node: bound to the Animator's skeleton, it is skinned by the pose
// the Animator writes for the frame (its controller playing the idle clip
// over the avatar's default pose: the bone 2 up from the root, turned 90
// degrees about z). The root is the character's own node, so each vertex is
// the bone's pose relative to it times the bind pose, worked by hand.
TEST_F(AnimatorComponentTest, ASkinnedMeshOnTheAnimatorIsSkinnedByTheFramesPose)
{
    rig_builder::Rig rig({-1, 0}, {0u, ComputeNameHash("Bone")});
    kinovar::SkeletonPose* defaults = kinovar::CreateSkeletonPose(rig.skeleton(), rig.blocks());
    defaults->m_X[0].t = kinovar::float4(1.0f, 0.0f, 0.0f, 0.0f);
    defaults->m_X[1].t = kinovar::float4(0.0f, 2.0f, 0.0f, 0.0f);
    const float h = std::sqrt(0.5f);
    defaults->m_X[1].q = kinovar::float4(0.0f, 0.0f, h, h);
    kinovar::memory::KinovarAllocator allocator(kMemAnimation);
    kinovar::AvatarConstant* avatar = kinovar::CreateAvatarConstant(&rig.skeleton(), &rig.ReferencePose(), defaults, nullptr,
                                                                    nullptr, -1, kinovar::xform(), allocator);
    kinovar::ResizeBlobArray(avatar->m_SkeletonNameIDArray, 2, &rig.blocks());
    avatar->m_SkeletonNameIDArray[0] = 0u;
    avatar->m_SkeletonNameIDArray[1] = ComputeNameHash("Bone");

    GameObject* go = CreateGameObjectWithComponents("Optimized", "Transform", "SpriteRenderer", nullptr);
    // Moved and turned, so that a skinning matrix not taken relative to the root would put the
    // vertices in visibly wrong places.
    go->GetTransform().SetLocalPosition(Vector3f(3.0f, 0.0f, -1.0f));
    go->GetTransform().SetLocalRotation(Quaternionf(0.0f, h, 0.0f, h));
    Transform& bone = CreateGameObjectWithComponents("Bone", "Transform", nullptr)->GetTransform();
    bone.SetParent(&go->GetTransform());
    Animator* optimized = NewBareAnimator();
    {
        OlderAnimatorSettings settings;  // "m_HasTransformHierarchy" false
        settings.m_CullingMode = 0;
        const std::vector<uint8_t> bytes = WriteBytes(settings, "Animator");
        TypeTree tree;
        GenerateTypeTree(settings, "Animator", tree, 0);
        tree.GetNodes()[0].m_Version = 2;
        ReadAnimatorVersioned(*optimized, bytes, tree);
    }
    go->AddComponentInternal(optimized);
    optimized->SetRuntimeAnimatorController(NewController());
    optimized->SetAvatarConstant(avatar);
    ASSERT_EQ(optimized->GetAvatarConstant(), avatar);
    // The Animator has to write its pose before the renderer asks for matrices, as the skinning
    // below reads that frame's result.
    Frame();
    ASSERT_TRUE(optimized->GetAvatarData().m_AvatarMemory->m_SkeletonPoseOutputReady);

    // The bind pose takes a vertex 1 down into the bone's space.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    Matrix4x4f bindPose;
    bindPose.SetTranslate(Vector3f(0.0f, -1.0f, 0.0f));
    mesh->GetWritableSharedData().m_BindPose.push_back(bindPose);
    // The mesh knows its bones by name hash only. This one matches the skeleton's second name ID,
    // which is how bone 0 of the mesh finds node 1 of the skeleton.
    mesh->GetBoneNameHashes().push_back(ComputeNameHash("Bone"));
    SkinnedMeshRenderer renderer;
    renderer.SetGameObject(go);
    renderer.SetMesh(mesh);
    ASSERT_TRUE(renderer.CreateSkinCache());
    Matrix4x4f skin[1], scratch[1];
    ASSERT_TRUE(renderer.CalculateSkinningMatrices(skin, scratch, 1));
    struct Case
    {
        Vector3f vertex, skinned;
    };
    // (x, y) -> bind (x, y - 1) -> turned (1 - y, x) -> lifted (1 - y, x + 2).
    for (const Case& c : {Case{Vector3f(1, 1, 0), Vector3f(0, 3, 0)}, Case{Vector3f(0, 1, 0), Vector3f(0, 2, 0)},
                          Case{Vector3f(2, 0, 1), Vector3f(1, 4, 1)}})
    {
        // For (2, 0, 1) the bind pose gives (2, -1, 1), the turn (1, 2, 1) and the lift (1, 4, 1).
        // The character's position (3, 0, -1) does not appear, as the result is relative to its
        // node.
        const Vector3f skinned = skin[0].MultiplyPoint3(c.vertex);
        for (int32_t axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(c.skinned[axis], skinned[axis], 1e-4f) << c.vertex.x << " " << c.vertex.y << " " << c.vertex.z;
    }
    // The renderer is a local that outlives the avatar, so it lets go of the Animator's skeleton
    // and the mesh before the avatar is unset and destroyed.
    renderer.ClearAnimatorBinding();
    renderer.SetMesh(nullptr);
    optimized->SetAvatarConstant(nullptr);
    optimized->GetAvatarConstant();
    kinovar::DestroyAvatarConstant(avatar, allocator);
}

