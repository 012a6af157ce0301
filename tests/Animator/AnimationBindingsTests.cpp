// The set bindings of clips and controllers, their bound curves on a small
// hierarchy (root -> "a", "b"), the writers, and the transform paths and
// skeleton bindings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Director/Bindings/AnimationSetBindings.h"
#include "Runtime/Director/Bindings/BoundCurveSet.h"
#include "Runtime/Director/Bindings/SkeletonTransformBinding.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/Director/Human/Human.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Animator/AnimatorTestSupport.h"
#include "tools/DataBuilder/ControllerBuilder.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

namespace cb = controller_builder;
using kinovar::AnimationSetBindings;

namespace
{
// A binding's path and attribute are both stored as hashes, so the helpers and the expectations
// below go through this one function to compare like with like.
uint32_t BindingsTestHash(const char* text)
{
    return ComputeNameHash(text);
}

// The path is relative to the animated root, with "" for the root itself. In these tests attribute
// 1 is a position, 2 a quaternion, 3 a scale and 4 Euler angles; customType matters for the Euler
// form, where it selects the rotation order.
GenericBinding TransformCurve(const char* path, uint32_t attribute, uint8_t customType = 0)
{
    GenericBinding binding;
    binding.path = BindingsTestHash(path);
    binding.attribute = attribute;
    binding.classID = kClassTransform;
    binding.customType = customType;
    return binding;
}

// Unlike a transform curve, the attribute here is the hash of the field's name, and classID says
// which object at the path holds the field. Such a binding takes one curve.
GenericBinding FieldCurve(const char* path, const char* attribute, int32_t classID, uint8_t customType = 0)
{
    GenericBinding binding;
    binding.path = BindingsTestHash(path);
    binding.attribute = BindingsTestHash(attribute);
    binding.classID = classID;
    binding.customType = customType;
    return binding;
}

// A missing map becomes an empty vector, so an expectation on it fails with a readable difference
// instead of reading through null. The map carries no length, so count must not exceed the number
// of values of that kind in the set.
std::vector<int16_t> MapOf(const int16_t* map, uint32_t count)
{
    return map != nullptr ? std::vector<int16_t>(map, map + count) : std::vector<int16_t>();
}

class AnimationBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the first object is made, so that the clean-up also covers objects a test
        // adds later: clips, components, controllers and rig nodes.
        m_Before = LiveInstanceIDs();
        root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
        a = CreateGameObjectWithComponents("a", "Transform", nullptr);
        b = CreateGameObjectWithComponents("b", "Transform", nullptr);
        a->GetTransform().SetParent(&root->GetTransform());
        b->GetTransform().SetParent(&root->GetTransform());
        // This equals the constant that FixtureClips gives "a" by default. The tests of dropped
        // constants depend on the scene and the clip agreeing here.
        a->GetTransform().SetLocalPosition(Vector3f(0, 1, 0));
        avatar = kinovar::CreateDefaultAvatarConstant(allocator);
    }
    void TearDown() override
    {
        // Sets and bound sets come from the fixture's allocator and are released by hand. The game
        // objects go last, so the bound sets are taken down while their surviving targets still
        // exist.
        for (AnimationSetBindings* set : m_Sets)
            kinovar::DestroyAnimationSetBindings(set, allocator);
        for (kinovar::BoundCurveSet* bound : m_Bound)
            kinovar::DestroyBoundCurveSet(bound, allocator);
        kinovar::DestroyAvatarConstant(avatar, allocator);
        DestroyObjectsCreatedSince(m_Before);
    }

    // A clip whose curves are streamed ones then constant ones.
    AnimationClip* Clip(std::vector<GenericBinding> bindings, uint32_t streamed, std::vector<float> constants)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        // The muscle constant and the clip data below it are built in the clip's own allocator, so
        // they belong to the clip and the fixture has nothing extra to free.
        kinovar::ClipMuscleConstant& muscle = *clip->CreateMuscleConstant();
        kinovar::memory::ChainedAllocator& blocks = clip->GetClipAllocator();
        kinovar::Clip* data = kinovar::CreateBlobRecord<kinovar::Clip>(&blocks);
        muscle.m_Clip.Set(data);
        // Only the number of streamed curves is set, with no key data behind it. That is enough to
        // build and bind sets; the values that the writers put out are set by hand in the tests.
        data->m_StreamedClip.curveCount = streamed;
        // Constant curves are numbered after the streamed ones: with 4 streamed curves and {0, 1,
        // 0}, curve 4 is 0, curve 5 is 1 and curve 6 is 0.
        kinovar::ResizeBlobArray(data->m_ConstantClip.data, uint32_t(constants.size()), &blocks);
        for (uint32_t i = 0; i < constants.size(); ++i)
            data->m_ConstantClip.data[i] = constants[i];
        clip->SetMuscleClipSize(1);
        // Binding order decides which curves a binding owns, since each takes the next ones in
        // line: three for a position, a scale or Euler angles, four for a quaternion, one for a
        // float. The callers' streamed counts have to add up accordingly.
        for (const GenericBinding& binding : bindings)
            clip->GetGenericBindings().push_back(binding);
        m_Clips.push_back(clip);
        return clip;
    }
    // The returned reference stays good when a test makes more sets, because the vector stores
    // pointers and its growth moves those, not the sets. TearDown destroys the set, so a test must
    // not.
    AnimationSetBindings& Set(std::vector<AnimationClip*> clips)
    {
        return *m_Sets.emplace_back(kinovar::CreateAnimationSetBindingsForClips(clips.data(), uint32_t(clips.size()), allocator));
    }
    // Binds against the fixture's root and default avatar. With dropConstants, constant curves
    // that match what the scene already holds are left out. TearDown destroys the result, so tests
    // that use another avatar or shorter-lived data create their bound sets directly.
    kinovar::BoundCurveSet& Bind(const AnimationSetBindings& set, bool dropConstants)
    {
        return *m_Bound.emplace_back(
            kinovar::CreateBoundCurveSet(set, root->GetTransform(), *avatar, nullptr, dropConstants, allocator));
    }
    // The set fixture's two clips; the second's constant position of "a".
    std::vector<AnimationClip*> FixtureClips(float secondY = 1.0f)
    {
        // Curves 0-2 are the position of "b" and curve 3 is the active flag, which makes the 4
        // streamed ones; curves 4-6 are the constant position of "a".
        AnimationClip* first = Clip({TransformCurve("b", 1), FieldCurve("b", "m_IsActive", kClassGameObject),
                                     TransformCurve("a", 1)},
                                    4, {0, 1, 0});
        // This clip has no streamed curves, so its constants start at curve 0. With secondY at 1
        // both clips hold the same constant for "a"; another value makes them disagree.
        AnimationClip* second = Clip({TransformCurve("a", 1)}, 0, {0, secondY, 0});
        return {first, second};
    }

    kinovar::memory::KinovarAllocator allocator{kMemAnimation};
    GameObject* root = nullptr;
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    kinovar::AvatarConstant* avatar = nullptr;

private:
    std::vector<InstanceID> m_Before;
    std::vector<AnimationClip*> m_Clips;
    std::vector<AnimationSetBindings*> m_Sets;
    std::vector<kinovar::BoundCurveSet*> m_Bound;
};
}

TEST_F(AnimationBindingsTest, ClipsMergeIntoOneSetWithConstantsMovedOut)
{
    const AnimationSetBindings& set = Set(FixtureClips());
    // Four bindings in two clips become two transform bindings and one float, as the position of
    // "a" occurs in both clips. "b" comes first because it is animated; constant bindings follow
    // the animated ones, and animatedTransformCount marks the border.
    ASSERT_EQ(set.transformBindingsCount, 2u);
    EXPECT_EQ(set.transformBindings[0].path, BindingsTestHash("b"));
    EXPECT_EQ(set.transformBindings[1].path, BindingsTestHash("a"));
    EXPECT_EQ(set.transformBindings[1].attribute, 1u);
    EXPECT_EQ(set.animatedTransformCount, 1u);
    // Both clips agree on these three floats, so the set keeps them once and sampling a clip no
    // longer has to produce them.
    EXPECT_EQ(std::vector<float>(set.constantValues, set.constantValues + set.constantValueCount),
              (std::vector<float>{0, 1, 0}));
    const kinovar::BlobArray<kinovar::ValueConstant>& values = set.animationSet->m_ValueArrayConstant->m_ValueArray;
    ASSERT_EQ(values.count, 3u);
    // The float is listed before the positions, and the last member counts within a kind: the
    // float is 0, the position of "b" is 0 and that of "a" is 1.
    const kinovar::ValueConstant expected[3] = {{0x7C5A22F6u, 0, 1, 0}, {0x71BEEFF9u, 0, 6, 0}, {0xE8B7BE43u, 0, 6, 1}};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(values[i], expected[i]) << i;
    const kinovar::AnimationSetClip& first = set.animationSet->m_ClipArray[0];
    const kinovar::AnimationSetClip& second = set.animationSet->m_ClipArray[1];
    // A map is indexed by the value's place within its kind and gives the first curve of that
    // value in the clip. Position 0 ("b") starts at curve 0 and position 1 ("a") at curve 4, after
    // the float at curve 3.
    EXPECT_EQ(MapOf(first.m_PositionIndex, 2), (std::vector<int16_t>{0, 4}));
    EXPECT_EQ(MapOf(first.m_FloatIndex, 1), (std::vector<int16_t>{3}));
    // The clip has seven curves, but the last three are now constants of the set, which leaves
    // four to sample. The second clip consists of nothing but that constant and so ends at 0.
    EXPECT_EQ(first.m_CurveCount, 4u);
    // -1 means that the clip has no curve for the value: the second clip says nothing about "b".
    EXPECT_EQ(MapOf(second.m_PositionIndex, 2), (std::vector<int16_t>{-1, 0}));
    EXPECT_EQ(second.m_CurveCount, 0u);
    EXPECT_EQ(set.animationSet->m_IntegerRemapStride, 4);
    EXPECT_EQ(set.animationSet->m_GravityWeightIndex, -1);

    // 1.0000001f is the next float above 1, so this is the smallest possible disagreement. The
    // comparison of constants has no tolerance; "a" then counts as animated and the set holds no
    // constants.
    const AnimationSetBindings& differing = Set(FixtureClips(1.0000001f));
    EXPECT_EQ(differing.animatedTransformCount, 2u) << "a constant differing in one bit is animated";
    EXPECT_EQ(differing.constantValueCount, 0u);
}

TEST_F(AnimationBindingsTest, RotationsShareAValueAndSomeBindingsGetNone)
{
    // Four quaternion curves and one float make up the five streamed ones. The other clip turns
    // the same transform by Euler angles, so both have to end up driving a single rotation value.
    AnimationClip* quaternion = Clip({TransformCurve("a", 2), FieldCurve("b", "m_IsActive", kClassGameObject)}, 5, {});
    AnimationClip* euler = Clip({TransformCurve("a", 4, 14), FieldCurve("", "LeftHand.Thumb", kClassAnimator, 8),
                                 TransformCurve("b", 5)},
                                5, {});
    cb::Controller description = cb::MakeRingController(1);
    // Without parameters the controller contributes just its layers to this test.
    description.parameters.clear();
    cb::Layer masked;
    // The ring controller's own layer has an empty mask. The added one lists "a" with weight 0, so
    // the two layers show both outcomes for the same rotation.
    masked.skeletonMask = {{BindingsTestHash("a"), 0.0f}};
    description.layers.push_back(masked);
    kinovar::memory::ChainedAllocator blob;
    const kinovar::ControllerConstant* constant = cb::LayOutController(description, blob);
    AnimationClip* clips[2] = {quaternion, euler};
    // Not registered with the fixture: the controller constant lives in the local blob, which is
    // gone by the time TearDown runs, so the set is destroyed at the end of the test instead.
    AnimationSetBindings* set = kinovar::CreateControllerSetBindingsFromClips(constant, clips, 2, allocator);
    ASSERT_NE(set, nullptr);
    const kinovar::AnimationSet& animationSet = *set->animationSet;
    const kinovar::BlobArray<kinovar::ValueConstant>& values = animationSet.m_ValueArrayConstant->m_ValueArray;
    ASSERT_EQ(values.count, 3u) << "one float, one rotation and a binding without value";
    EXPECT_EQ(values[1].m_Type, uint32_t(kinovar::kValueRotation));
    EXPECT_EQ(values[2].m_Type, uint32_t(kinovar::kValueNoType)) << "Transform attribute 5";
    EXPECT_EQ(set->floatBindingsCount, 1u) << "the muscle curve is the animator's own";
    // Each clip fills the map of its own form and has -1 in the other, yet both use rotation index
    // 0. This is how a sampler can tell which conversion a clip needs for the shared value.
    EXPECT_EQ(MapOf(animationSet.m_ClipArray[0].m_QuaternionIndex, 1), (std::vector<int16_t>{0}));
    EXPECT_EQ(MapOf(animationSet.m_ClipArray[1].m_QuaternionIndex, 1), (std::vector<int16_t>{-1}));
    EXPECT_EQ(MapOf(animationSet.m_ClipArray[1].m_EulerIndex, 1), (std::vector<int16_t>{0}));
    // The rotation order is kept per clip next to the Euler map; the binding's custom type 14
    // comes out as order 4.
    EXPECT_EQ(MapOf(animationSet.m_ClipArray[1].m_EulerOrder, 1), (std::vector<int16_t>{4}));
    ASSERT_EQ(animationSet.m_LayerCount, 2u);
    EXPECT_TRUE(animationSet.m_LayerMaskArray[0]->m_QuaternionValues[0]) << "an empty mask admits every value";
    EXPECT_TRUE(animationSet.m_LayerMaskArray[1]->m_FloatValues[0]) << "floats always";
    EXPECT_FALSE(animationSet.m_LayerMaskArray[1]->m_QuaternionValues[0]) << "an element of weight 0 admits nothing";
    kinovar::DestroyAnimationSetBindings(set, allocator);
}

TEST_F(AnimationBindingsTest, DamagedClipsContributeNothing)
{
    LogCapture log;
    // Three constant floats announced, one stored.
    AnimationClip* damaged = Clip({TransformCurve("a", 1)}, 0, {1});
    // Three streamed curves are exactly what one position needs, so this clip is consistent and
    // must survive beside its damaged neighbours.
    AnimationClip* healthy = Clip({TransformCurve("b", 1)}, 3, {});
    // An index array past the clip's curves samples no more than it has.
    healthy->GetMuscleConstantForEditing()->m_IndexArray[3] = 40;
    // 8,192 rotations name 32,768 curves: past what the 16-bit maps reach.
    std::vector<GenericBinding> rotations;
    // Four curves per rotation times 8,192 is 32,768, one more than the largest int16_t. The path
    // is overwritten with the loop index to keep the bindings distinct; equal ones would merge
    // into a single value.
    for (uint32_t i = 0; i < 8192; ++i)
    {
        rotations.push_back(TransformCurve("a", 2));
        rotations.back().path = i;
    }
    AnimationClip* huge = Clip(rotations, 100, {});
    const AnimationSetBindings& set = Set({damaged, healthy, nullptr, huge});
    // What remains is the position of "b" from the healthy clip.
    EXPECT_EQ(set.transformBindingsCount, 1u);
    // A rejected clip keeps its place with null maps, so positions in m_ClipArray still match the
    // list of clips passed in: the healthy one is found at 1.
    EXPECT_EQ(set.animationSet->m_ClipArray[0].m_PositionIndex, nullptr) << "an empty entry";
    EXPECT_EQ(set.animationSet->m_ClipArray[1].m_CurveCount, 3u);
    // Two messages for three entries that contribute nothing, so at least one of them is skipped
    // silently.
    EXPECT_EQ(log.Messages().size(), 2u) << log.Text();
}

TEST_F(AnimationBindingsTest, BindingDropsConstantsAtTheirDefaults)
{
    const AnimationSetBindings& set = Set(FixtureClips());
    const kinovar::BoundCurveSet& dropped = Bind(set, true);
    // Of the set's two transform bindings the streamed "b" stays, while the constant of "a" would
    // write what the scene already holds and is left out.
    EXPECT_EQ(dropped.transformCurveCount, 1u) << "\"a\" is already at (0, 1, 0)";
    EXPECT_TRUE(dropped.allConstantsAtDefault);
    // The value table shrinks with the curves: the float and the position of "b" remain from the
    // set's three values. Value indices of a bound set can therefore differ from those of its set.
    EXPECT_EQ(dropped.valueMemory->valueConstant->m_ValueArray.count, 2u);
    const kinovar::BoundCurveSet& all = Bind(set, false);
    EXPECT_EQ(all.transformCurveCount, 2u);
    // Keeping the constants also means that nothing is reported as being at its default, even
    // though the scene has not changed between the two calls.
    EXPECT_FALSE(all.allConstantsAtDefault);
    EXPECT_EQ(all.valueMemory->values->m_PositionValues[1], kinovar::float4(0, 1, 0, 0)) << "defaults from the scene";

    // The scene now differs from the constant by about 0.00002, which is enough for the constant
    // to be bound again. The decision is taken at bind time from the scene; the set itself is
    // unchanged.
    a->GetTransform().SetLocalPosition(Vector3f(0, 1.00002f, 0));
    const kinovar::BoundCurveSet& moved = Bind(set, true);
    EXPECT_EQ(moved.transformCurveCount, 2u);
    EXPECT_FALSE(moved.allConstantsAtDefault);
    // The set has position curves but no rotation curve, and still the flags name both kinds of
    // change. The pending mask of a single transform is narrower: a written position marks the
    // position there.
    EXPECT_EQ(moved.transformChangeFlags, uint32_t(kPositionChanged | kRotationChanged));

    // A float curve whose path names no transform stays unbound and untouched.
    const AnimationSetBindings& lost = Set({Clip({FieldCurve("nowhere", "m_IsActive", kClassGameObject)}, 1, {})});
    const kinovar::BoundCurveSet& unbound = Bind(lost, false);
    // A bindType of 0 marks an unbound curve. It keeps its slot, so the indices of the float
    // values are not shifted.
    EXPECT_EQ(unbound.floatCurves[0].bindType, 0u);
    kinovar::ValueArray& values = *unbound.valueMemory->values;
    // An arbitrary value that the writer has to leave alone while passing over the unbound curve.
    values.m_FloatValues[0] = 7.0f;
    kinovar::WriteBoundFloats(unbound, values);
    EXPECT_EQ(values.m_FloatValues[0], 7.0f);
}

TEST_F(AnimationBindingsTest, FieldWritesCallEachChangedObjectOncePerRun)
{
    // The counter records in animationAwakes how often the writer called it after a change, which
    // is what this test measures.
    AnimatedCounter* first = static_cast<AnimatedCounter*>(AddComponent(*a, kClassAnimatedCounter));
    AnimatedCounter* other = static_cast<AnimatedCounter*>(AddComponent(*b, kClassAnimatedCounter));
    const GenericBinding speedA = FieldCurve("a", "m_Speed", kClassAnimatedCounter);
    const GenericBinding weightA = FieldCurve("a", "m_Weight", kClassAnimatedCounter);
    const GenericBinding speedB = FieldCurve("b", "m_Speed", kClassAnimatedCounter);

    // Two changed curves on one component: one call.
    const AnimationSetBindings& together = Set({Clip({speedA, weightA}, 2, {})});
    const kinovar::BoundCurveSet& bound = Bind(together, false);
    kinovar::ValueArray& values = *bound.valueMemory->values;
    values.m_FloatValues[0] = 1.0f;
    values.m_FloatValues[1] = 2.0f;
    kinovar::WriteBoundFloats(bound, values);
    EXPECT_EQ(first->animationAwakes, 1);
    // The sum holds whichever of the two fields the set placed first, since 1 + 2 and 2 + 1 are
    // both 3.
    EXPECT_EQ(first->speed + first->weight, 3.0f);
    // The same values again: the writer compares with the field's current value before storing, so
    // an unchanged object gets no call.
    kinovar::WriteBoundFloats(bound, values);
    EXPECT_EQ(first->animationAwakes, 1) << "nothing changed";

    // Targets A, B, A: three runs (a binding list in that order by hand).
    AnimationSetBindings interleaved = together;
    // The copied set shares its pointers with the original, which still belongs to the fixture.
    // Members are therefore replaced by locals rather than edited in place, and the copy is not
    // passed to the destroy function.
    GenericBinding order[3] = {speedA, speedB, weightA};
    interleaved.floatBindings = order;
    interleaved.floatBindingsCount = 3;
    // The original table describes two floats and the list now has three, so the copy needs a
    // table of matching size.
    kinovar::ValueArrayConstant* table = kinovar::CreateValueArrayConstant(kinovar::kValueFloat, 3, allocator);
    kinovar::AnimationSet animationSet = *together.animationSet;
    animationSet.m_ValueArrayConstant = table;
    interleaved.animationSet = &animationSet;
    // Created directly because it refers to the local list and table; it must be destroyed before
    // they go, which is earlier than TearDown.
    kinovar::BoundCurveSet& runs = *kinovar::CreateBoundCurveSet(interleaved, root->GetTransform(), *avatar, nullptr, false,
                                                                 allocator);
    first->animationAwakes = 0;
    kinovar::ValueArray& runValues = *runs.valueMemory->values;
    runValues.m_FloatValues[0] = 5.0f;
    runValues.m_FloatValues[1] = 6.0f;
    runValues.m_FloatValues[2] = 7.0f;
    kinovar::WriteBoundFloats(runs, runValues);
    // Calls are grouped by neighbouring curves with the same target, not by object. The order A,
    // B, A gives three groups: two calls for A and one for B.
    EXPECT_EQ(first->animationAwakes + other->animationAwakes, 3);
    EXPECT_EQ(first->animationAwakes, 2);

    // A destroyed target unbinds its curves; the next write skips them.
    DestroyObjectHighLevel(other);
    // Destroying the component unbinds its curve at once, with no rebuild of the bound set. The
    // entry keeps its place in the list, so the curves of A before and after it still read values
    // 0 and 2.
    EXPECT_EQ(runs.floatCurves[1].bindType, 0u);
    runValues.m_FloatValues[0] = 8.0f;
    kinovar::WriteBoundFloats(runs, runValues);
    EXPECT_EQ(first->speed, 8.0f);
    // The bound set goes before the table it was created from.
    kinovar::DestroyBoundCurveSet(&runs, allocator);
    kinovar::DestroyValueArrayConstant(table, allocator);
}

TEST_F(AnimationBindingsTest, TransformWritesStoreOrCheckAndAnnounceOnce)
{
    // Three position curves, four for the rotation and three for the scale give the ten streamed
    // ones. The empty path addresses the root itself.
    const AnimationSetBindings& set = Set({Clip({TransformCurve("a", 1), TransformCurve("b", 2), TransformCurve("", 3)}, 10, {})});
    const kinovar::BoundCurveSet& bound = Bind(set, false);
    // The root's scale is found by this index into the scale values, which lets the root be
    // written apart from the other transforms.
    EXPECT_EQ(bound.rootScaleIndex, 0);
    EXPECT_TRUE(kinovar::IsRootTransformAnimated(bound, true));
    kinovar::ValueArray& values = *bound.valueMemory->values;
    values.m_PositionValues[0] = kinovar::float4(1, 2, 3, 0);
    // A quaternion of length zero cannot be normalized to a rotation. The writer has to skip it
    // without marking a change.
    values.m_QuaternionValues[0] = kinovar::float4(0, 0, 0, 0);
    values.m_ScaleValues[0] = kinovar::float4(2, 2, 2, 1);
    kinovar::WriteTransformCurves(bound, values, root->GetTransform());
    Transform& ta = a->GetTransform();
    EXPECT_EQ(ta.GetLocalPosition().y, 2.0f);
    EXPECT_EQ(ta.GetPendingChangeMask(), uint8_t(kPositionChanged)) << "stored, announced later";
    EXPECT_EQ(b->GetTransform().GetLocalRotation().w, 1.0f) << "a zero rotation leaves the rotation";
    EXPECT_EQ(b->GetTransform().GetPendingChangeMask(), 0u);
    EXPECT_EQ(root->GetTransform().GetLocalScale().x, 1.0f) << "the root is the root writer's";
    // Writing and announcing are separate steps: the writer leaves a pending mask on the
    // transform, and this pass from the root down sends the changes and clears the masks.
    kinovar::ApplyTransformChanges(root->GetTransform());
    EXPECT_EQ(ta.GetPendingChangeMask(), 0u);
    // The scale has been in the values since before the first writer ran; only this call puts it
    // on the root.
    kinovar::WriteRootTransform(bound, values, root->GetTransform(), true);
    EXPECT_EQ(root->GetTransform().GetLocalScale().z, 2.0f);
}

TEST_F(AnimationBindingsTest, ADestroyedTransformLeavesItsNeighboursTheirValues)
{
    const AnimationSetBindings& set = Set({Clip({TransformCurve("a", 1), TransformCurve("b", 1)}, 6, {})});
    kinovar::BoundCurveSet& bound = Bind(set, false);
    // The first curve's target goes; the second still writes its own value.
    GameObject* first = set.transformBindings[0].path == BindingsTestHash("a") ? a : b;
    // The set decides which of the two transforms comes first, so the test asks it instead of
    // assuming the order in the clip.
    GameObject* second = first == a ? b : a;
    kinovar::ValueArray& values = *bound.valueMemory->values;
    values.m_PositionValues[0] = kinovar::float4(1, 1, 1, 0);
    values.m_PositionValues[1] = kinovar::float4(2, 2, 2, 0);
    DestroyObjectHighLevel(first);
    // Each curve must keep its own value index. If the survivor were renumbered after the loss it
    // would read value 0 and land on (1, 1, 1) instead of (2, 2, 2).
    kinovar::WriteTransformCurves(bound, values, root->GetTransform());
    EXPECT_EQ(second->GetTransform().GetLocalPosition(), Vector3f(2, 2, 2));
}

TEST_F(AnimationBindingsTest, SetsWithARectTransformWriteOnlyChanges)
{
    GameObject* panel = CreateGameObjectWithComponents("panel", "RectTransform", nullptr);
    panel->GetTransform().SetParent(&root->GetTransform());
    panel->GetTransform().SetLocalPosition(Vector3f(1, 2, 3));
    // Clears the change made by the test's own setup, so that a mask seen later can come only from
    // the writer.
    panel->GetTransform().SendPendingChanges();
    const AnimationSetBindings& set = Set({Clip({TransformCurve("panel", 1), TransformCurve("b", 1)}, 6, {})});
    kinovar::BoundCurveSet& bound = Bind(set, false);
    EXPECT_TRUE(bound.hasRectTransform);
    kinovar::ValueArray& values = *bound.valueMemory->values;
    // The values still hold the defaults read from the scene at bind time. Writing them back must
    // not mark the panel as changed.
    kinovar::WriteTransformCurves(bound, values, root->GetTransform());
    EXPECT_EQ(panel->GetTransform().GetPendingChangeMask(), 0u) << "the defaults, unchanged";
    // Both positions are raised so that it does not matter which index belongs to the panel: its
    // (1, 2, 3) becomes (1, 3, 3).
    for (uint32_t i = 0; i < 2; ++i)
        values.m_PositionValues[i].y += 1.0f;
    kinovar::WriteTransformCurves(bound, values, root->GetTransform());
    EXPECT_EQ(panel->GetTransform().GetPendingChangeMask(), uint8_t(kPositionChanged));
    EXPECT_EQ(panel->GetTransform().GetLocalPosition(), Vector3f(1, 3, 3));
}

TEST_F(AnimationBindingsTest, PathTablesArePreOrderFromTheRoot)
{
    GameObject* body = CreateGameObjectWithComponents("Body", "Transform", nullptr);
    GameObject* arm = CreateGameObjectWithComponents("Arm", "Transform", nullptr);
    GameObject* head = CreateGameObjectWithComponents("Head", "Transform", nullptr);
    GameObject* top = CreateGameObjectWithComponents("Top", "Transform", nullptr);
    body->GetTransform().SetParent(&top->GetTransform());
    arm->GetTransform().SetParent(&body->GetTransform());
    head->GetTransform().SetParent(&top->GetTransform());
    kinovar::TransformPathTable table;
    // The start state is that of an empty path, so the top object's own name is not part of any
    // path. The children's paths begin with their own names, as "Body" and "Body/Arm" do.
    kinovar::CollectTransformPaths(top->GetTransform(), BeginHashState(), table, avatar, true);
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].pathHash, 0u);
    EXPECT_EQ(table[0].transform, &top->GetTransform());
    EXPECT_EQ(table[1].pathHash, BindingsTestHash("Body"));
    EXPECT_EQ(table[2].pathHash, 0xB3C0B709u) << "Body/Arm before Body's next sibling";
    EXPECT_EQ(table[3].pathHash, BindingsTestHash("Head"));
    // The index ties an entry to a node of the avatar's skeleton; -1 says that the path matches
    // none.
    EXPECT_EQ(table[2].index, -1) << "no skeleton node";
}

namespace
{
// A rig under the fixture's root: Root -> "A" -> "B" (the hips) -> "Head"
// (the head) and "Prop"; avatar nodes 0-4 in that order, the human skeleton
// being the avatar's own. Built in blocks the fixture frees.
struct BindingsTestRig
{
    // The skeleton, pose, human and avatar records live in these blocks, so whatever is bound to
    // them has to be destroyed before the rig goes out of scope. The game objects are not in here;
    // the fixture's clean-up removes them.
    kinovar::memory::ChainedAllocator blocks;
    kinovar::Skeleton* skeleton = nullptr;
    kinovar::SkeletonPose* defaultPose = nullptr;
    kinovar::Human* human = nullptr;
    kinovar::AvatarConstant* avatar = nullptr;
    GameObject* nodes[5] = {};

    // The skeleton, its default pose (node i at (i, 0, 0), scale z i + 1),
    // the avatar without a human description and its name IDs (each node's
    // own name, as a flattened hierarchy names its exposed children).
    void Build(GameObject* root)
    {
        // Paths identify nodes in the full hierarchy, while bare names identify them once the
        // hierarchy is flattened. Node 2 is "A/B" in the skeleton's IDs and "B" in the avatar's
        // name IDs.
        const char* paths[5] = {"", "A", "A/B", "A/B/Head", "A/B/Prop"};
        const char* names[5] = {"", "A", "B", "Head", "Prop"};
        // A parent has to come before its children: the loop attaches node i to nodes[parents[i]],
        // which must exist by then.
        const int32_t parents[5] = {-1, 0, 1, 2, 2};
        skeleton = kinovar::CreateBlobRecord<kinovar::Skeleton>(&blocks);
        kinovar::ResizeBlobArray(skeleton->m_Node, 5, &blocks);
        kinovar::ResizeBlobArray(skeleton->m_ID, 5, &blocks);
        defaultPose = kinovar::CreateBlobRecord<kinovar::SkeletonPose>(&blocks, 16);
        kinovar::ResizeBlobArray(defaultPose->m_X, 5, &blocks);
        avatar = kinovar::CreateBlobRecord<kinovar::AvatarConstant>(&blocks, 16);
        kinovar::ResizeBlobArray(avatar->m_SkeletonNameIDArray, 5, &blocks);
        nodes[0] = root;
        for (uint32_t i = 0; i < 5; ++i)
        {
            skeleton->m_Node[i].m_ParentId = parents[i];
            skeleton->m_ID[i] = BindingsTestHash(paths[i]);
            avatar->m_SkeletonNameIDArray[i] = BindingsTestHash(names[i]);
            // The scene transforms are not moved to this pose; they stay at their creation values.
            // A default can thus be traced to its source: node 4 is at (4, 0, 0) in the pose but
            // at the origin in the scene.
            defaultPose->m_X[i].t = kinovar::float4(float(i), 0, 0, 0);
            defaultPose->m_X[i].s = kinovar::float4(1, 1, float(i + 1), 1);
            // Node 0 is the fixture's existing root, so no object is made for it.
            if (i == 0)
                continue;
            nodes[i] = CreateGameObjectWithComponents(names[i], "Transform", nullptr);
            nodes[i]->GetTransform().SetParent(&nodes[parents[i]]->GetTransform());
        }
        avatar->m_AvatarSkeleton.Set(skeleton);
        avatar->m_DefaultPose.Set(defaultPose);
    }
    // Call it after Build, as it uses the skeleton and the avatar made there. It is a separate
    // step so that a test can look at the same rig first without and then with a human
    // description.
    void AddHuman()
    {
        human = kinovar::CreateBlobRecord<kinovar::Human>(&blocks);
        human->m_Skeleton.Set(skeleton);
        human->m_HumanBoneIndex[0] = 2;   // Hips: two nodes below the root
        human->m_HumanBoneIndex[10] = 3;  // Head
        avatar->m_Human.Set(human);
        kinovar::ResizeBlobArray(avatar->m_HumanSkeletonIndexArray, 5, &blocks);
        kinovar::ResizeBlobArray(avatar->m_HumanSkeletonReverseIndexArray, 5, &blocks);
        // The human skeleton is the avatar's own, so both index maps are the identity.
        for (uint32_t i = 0; i < 5; ++i)
            avatar->m_HumanSkeletonIndexArray[i] = avatar->m_HumanSkeletonReverseIndexArray[i] = int32_t(i);
    }
    Transform& Node(uint32_t i) { return nodes[i]->GetTransform(); }
};
}

TEST_F(AnimationBindingsTest, SkeletonBindingsHoldTheHumanBonesAndTheirAncestors)
{
    BindingsTestRig rig;
    rig.Build(root);
    // Without a human description nothing is marked.
    kinovar::SkeletonTransformBinding* none = kinovar::CreateSkeletonTransformBinding(root->GetTransform(), *rig.avatar, allocator);
    // The slots exist for the whole skeleton even if none is bound, so a node index can be used
    // directly in nodeTransforms.
    ASSERT_EQ(none->nodeCount, 5u);
    for (uint32_t i = 0; i < none->nodeCount; ++i)
        EXPECT_EQ(none->nodeTransforms[i], nullptr) << i;
    EXPECT_EQ(none->transformChangeFlags, 0u);
    kinovar::DestroySkeletonTransformBinding(none, allocator);

    rig.AddHuman();
    ASSERT_TRUE(rig.avatar->IsHuman());
    // Differs from the default pose, where node 1 is at (1, 0, 0), so the check on the binding's
    // pose shows that it was read from the scene.
    rig.Node(1).SetLocalPosition(Vector3f(0, 2, 0));
    kinovar::SkeletonTransformBinding* binding =
        kinovar::CreateSkeletonTransformBinding(root->GetTransform(), *rig.avatar, allocator);
    ASSERT_EQ(binding->nodeCount, 5u);
    // The root and "A" are no bones themselves but lie above the hips. "Prop" lies below the hips
    // and has no bone under it, so its slot stays null.
    Transform* expected[5] = {&root->GetTransform(), &rig.Node(1), &rig.Node(2), &rig.Node(3), nullptr};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(binding->nodeTransforms[i], expected[i]) << "node " << i << " (the prop is no bone)";
    EXPECT_EQ(binding->transformChangeFlags, uint32_t(kPositionChanged | kRotationChanged));
    EXPECT_EQ(binding->rootGameObjectID, root->GetInstanceID());
    EXPECT_EQ(binding->skeletonPose->m_X[1].t, kinovar::float4(0, 2, 0, 0)) << "the bound transforms' pose";

    // A destroyed bone leaves its slot; the pose writer passes over it and
    // leaves node 0 to root motion.
    DestroyObjectHighLevel(rig.nodes[3]);
    // The destruction itself clears the slot; the binding is not rebuilt.
    EXPECT_EQ(binding->nodeTransforms[3], nullptr);
    kinovar::SkeletonPose& pose = *binding->skeletonPose;
    for (uint32_t i = 0; i < 5; ++i)
    {
        pose.m_X[i].t = kinovar::float4(5, 6, 7, 0);
        // A rotation of length 2 on purpose: the writer has to normalize it, which turns w = 2
        // into w = 1.
        pose.m_X[i].q = kinovar::float4(0, 0, 0, 2);
    }
    kinovar::WriteSkeletonPoseToTransforms(*binding, pose, 1);
    EXPECT_EQ(rig.Node(2).GetLocalPosition(), Vector3f(5, 6, 7));
    EXPECT_EQ(rig.Node(2).GetLocalRotation().w, 1.0f) << "normalized";
    EXPECT_EQ(rig.Node(2).GetPendingChangeMask(), uint8_t(kPositionChanged | kRotationChanged)) << "announced later";
    // Node 0 was given the same pose of (5, 6, 7), so the root still being at the origin shows
    // that the writer left it out.
    EXPECT_EQ(root->GetTransform().GetLocalPosition(), Vector3f(0, 0, 0));
    kinovar::DestroySkeletonTransformBinding(binding, allocator);
}

TEST_F(AnimationBindingsTest, HumanBonesGetNoTransformCurveAndNodesTheirValueIndices)
{
    BindingsTestRig rig;
    rig.Build(root);
    rig.AddHuman();
    const AnimationSetBindings& set =
        Set({Clip({TransformCurve("A", 1), TransformCurve("A/B", 1), TransformCurve("A/B/Prop", 1)}, 9, {})});
    // Created directly because the fixture's Bind uses the default avatar, and this test needs the
    // rig's human one.
    kinovar::BoundCurveSet* bound = kinovar::CreateBoundCurveSet(set, root->GetTransform(), *rig.avatar, nullptr, false, allocator);
    // The curve of the hips is still counted; it merely has no target. Curve indices therefore
    // stay in step with the set's bindings.
    ASSERT_EQ(bound->transformCurveCount, 3u);
    std::vector<Object*> targets;
    for (uint32_t i = 0; i < 3; ++i)
        targets.push_back(bound->transformCurves[i].targetObject);
    // Set order: path hashes ascending.
    std::vector<std::pair<uint32_t, Object*>> expected = {{BindingsTestHash("A"), &rig.Node(1)},
                                                          {BindingsTestHash("A/B"), nullptr},
                                                          {BindingsTestHash("A/B/Prop"), &rig.Node(4)}};
    // Sorting the expected pairs the same way avoids writing down an order that depends on hash
    // values.
    std::sort(expected.begin(), expected.end(), [](auto& l, auto& r) { return l.first < r.first; });
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(set.transformBindings[i].path, expected[i].first);
        EXPECT_EQ(targets[i], expected[i].second) << "the hips are the human pose's";
        const int32_t node = kinovar::FindAvatarSkeletonNode(*rig.avatar, expected[i].first);
        // The table has three entries per node, with the position in the first: node 4, the prop,
        // is looked up at 12. The hips have an entry as well, although their curve has no target.
        EXPECT_EQ(bound->valueMemory->skeletonIndices[node * 3], int32_t(i)) << "the node's position value";
    }
    kinovar::DestroyBoundCurveSet(bound, allocator);
}

TEST_F(AnimationBindingsTest, FlattenedHierarchiesBindThroughSkeletonNodes)
{
    // The flattened form: the nodes' transforms are the root's children.
    BindingsTestRig rig;
    rig.Build(root);
    // Node 1 is a child of the root already. After this the scene no longer shows which node is
    // whose parent; that is known from the skeleton alone.
    for (uint32_t i = 2; i < 5; ++i)
        rig.Node(i).SetParent(&root->GetTransform());
    AnimatedCounter* prop = static_cast<AnimatedCounter*>(AddComponent(*rig.nodes[4], kClassAnimatedCounter));
    AnimatedCounter* stray = static_cast<AnimatedCounter*>(AddComponent(*a, kClassAnimatedCounter));
    // Children of the root are matched to skeleton nodes by the hash of their bare names, which
    // the rig stored as the avatar's name IDs.
    kinovar::SkeletonTransformBinding* exposed = kinovar::CreateExposedTransformBinding(root->GetTransform(), *rig.avatar, allocator);
    ASSERT_EQ(exposed->exposedCount, 4u) << "A, B, Head, Prop; \"a\" and \"b\" name no node";
    EXPECT_EQ(exposed->exposed[0].transform, &rig.Node(1));
    // Exposed entries are numbered apart from the nodes: the root has none, so entry 3 stands for
    // node 4.
    EXPECT_EQ(exposed->exposed[3].writeNodeIndex, 4);
    // Set before binding, because the bound set reads the fields' defaults at that moment. The
    // different 9 on the stray component would give away a wrong match.
    prop->speed = 3.0f;
    stray->speed = 9.0f;

    // The prop's float binds by its node's path; a path that is no node
    // stays unbound (it would match the first entry outside the skeleton:
    // "a", an unrelated transform).
    AnimationClip* clip = Clip({TransformCurve("A", 3), FieldCurve("A/B/Prop", "m_Speed", kClassAnimatedCounter),
                                FieldCurve("nowhere", "m_Speed", kClassAnimatedCounter), TransformCurve("A/B/Prop", 1)},
                               5, {4, 0, 0});
    const AnimationSetBindings& set = Set({clip});
    cb::Controller description = cb::MakeRingController(1);
    // With the ring controller's own layer these make three: an empty mask, bone "A" at weight 1
    // and bone "A" at weight 0.
    cb::Layer weighed, unweighed;
    weighed.skeletonMask = {{BindingsTestHash("A"), 1.0f}};
    unweighed.skeletonMask = {{BindingsTestHash("A"), 0.0f}};
    description.layers.push_back(weighed);
    description.layers.push_back(unweighed);
    kinovar::memory::ChainedAllocator blob;
    const kinovar::ControllerConstant* constant = cb::LayOutController(description, blob);
    // Must be set before the bound set is created, which works out the layers' root-motion bytes
    // for this bone.
    rig.avatar->m_RootMotionBoneIndex = 1;
    kinovar::BoundCurveSet* bound = kinovar::CreateBoundCurveSetOptimized(set, root->GetTransform(), *rig.avatar, constant,
                                                                          *exposed, true, allocator);
    // No curve writes a transform directly in this form, not even the scale of "A"; the transform
    // values belong to skeleton nodes instead.
    EXPECT_EQ(bound->transformCurveCount, 0u);
    // The comparison uses the avatar's default pose and not the scene, where the prop's transform
    // was left at the origin and would not match.
    EXPECT_TRUE(bound->allConstantsAtDefault) << "Prop's constant (4, 0, 0) is its default pose";
    ASSERT_EQ(bound->floatCurveCount, 2u);
    // The set chose the order of the two floats, so the test looks it up; with two entries the
    // other one is 1 - propFloat.
    const uint32_t propFloat = set.floatBindings[0].path == BindingsTestHash("A/B/Prop") ? 0 : 1;
    EXPECT_EQ(bound->floatCurves[propFloat].targetObject, prop);
    EXPECT_EQ(bound->floatCurves[1 - propFloat].bindType, 0u);
    const kinovar::ValueArray& values = *bound->valueMemory->values;
    EXPECT_EQ(values.m_FloatValues[propFloat], 3.0f) << "the field's default";
    // Build gives node i a z scale of i + 1, so node 1 has 2. The scene's scale of 1 was not used.
    EXPECT_EQ(values.m_ScaleValues[0], kinovar::float4(1, 1, 2, 1)) << "node A's default pose";
    // "A" has a scale curve and the other three nodes descend from it in the skeleton. The
    // transforms are now siblings, so the flags must come from the skeleton's parents; "A" itself
    // counts too.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(bound->scaleUnder[i], 1u) << "exposed " << i << " lies under A's scale";
    // The layers' root-motion bytes for bone A: mask empty, weighed, not.
    ASSERT_EQ(bound->valueMemory->layerCount, 3u);
    EXPECT_EQ(std::vector<uint8_t>(bound->valueMemory->layerRootMotion, bound->valueMemory->layerRootMotion + 3),
              (std::vector<uint8_t>{1, 1, 0}));
    kinovar::DestroyBoundCurveSet(bound, allocator);

    // Human bones stop the scale: B (the hips), Head and Prop below them.
    rig.AddHuman();
    // The same set and exposed transforms, bound anew because the human bones are taken into
    // account when the bound set is created.
    kinovar::BoundCurveSet* humanoid = kinovar::CreateBoundCurveSetOptimized(set, root->GetTransform(), *rig.avatar, nullptr,
                                                                             *exposed, false, allocator);
    // "A" is above the hips and keeps its flag. From the hips down the flag is cleared, including
    // for the prop, which is no bone but has the hips as its parent.
    EXPECT_EQ(std::vector<uint8_t>(humanoid->scaleUnder, humanoid->scaleUnder + 4), (std::vector<uint8_t>{1, 0, 0, 0}));
    kinovar::DestroyBoundCurveSet(humanoid, allocator);
    // Destroyed after both bound sets that were created from it.
    kinovar::DestroySkeletonTransformBinding(exposed, allocator);
}

TEST_F(AnimationBindingsTest, AControllerBuildsItsSetOnceInItsBlob)
{
    AnimationClip* clip = FixtureClips()[0];
    cb::Controller description = cb::MakeRingController(2);
    // The parameter has the same name hash and type as the clip's float curve, but that curve
    // belongs to the GameObject class. Matching by name alone would wrongly connect the two.
    description.parameters.push_back({.id = BindingsTestHash("m_IsActive"), .type = kinovar::kValueFloat});
    AnimatorController* controller = cb::NewAnimatorController(description, "Bound", 1);
    // The clip has to be in place before the load call, since that is when the set is built from
    // the controller's clips.
    controller->GetAnimationClips()[0] = PPtr<AnimationClip>(clip);
    controller->AwakeFromLoad(kDidLoadFromDisk);
    const AnimationSetBindings* set = controller->GetAnimationSet();
    ASSERT_NE(set, nullptr);
    controller->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(controller->GetAnimationSet(), set) << "built once";
    EXPECT_EQ(set->animationSet->m_ClipArray[0].m_Clip, clip);
    EXPECT_EQ(set->animationSet->m_ParameterMap[2], -1) << "no Animator curve drives it";
    // The set must lie inside one of the controller's own blocks, so the test walks the chain and
    // checks its address against the data range of each.
    bool inBlob = false;
    for (const auto* block = controller->GetControllerAllocator().GetFirstBlock(); block != nullptr; block = block->next)
        inBlob |= reinterpret_cast<const uint8_t*>(set) >= block->dataStart &&
                  reinterpret_cast<const uint8_t*>(set) < block->dataStart + block->capacity;
    EXPECT_TRUE(inBlob);
    // The clean-up of destruction (run again by the destruction itself).
    controller->CleanupBeforeDestroy();
    // The set lived in the blocks given back here, so the pointer to it has to be cleared with
    // them.
    EXPECT_EQ(controller->GetAnimationSet(), nullptr);
    EXPECT_EQ(controller->GetControllerAllocator().GetFirstBlock(), nullptr) << "every block given back";
}

TEST(ExposedTransformLocalTest, ANodesLocalTransformComesFromTheGlobalMatrices)
{
    const auto matrixOf = [](kinovar::float4 t, kinovar::float4 q, kinovar::float4 s) {
        kinovar::xform x;
        x.t = t;
        x.q = q;
        x.s = s;
        return kinovar::SkeletonMatrixFromXform(x);
    };
    // Multiplies two affine matrices, with b applied first. The three axes of b are turned and
    // scaled by a; the fourth column, the position, also gets the translation of a added.
    const auto compose = [](const kinovar::SkeletonMatrix& a, const kinovar::SkeletonMatrix& b) {
        // Uses the three axis columns alone, so it suits directions; the caller adds the
        // translation where a point is meant.
        const auto apply = [&a](const kinovar::float4& v) { return a.m_Col[0] * v.x + a.m_Col[1] * v.y + a.m_Col[2] * v.z; };
        kinovar::SkeletonMatrix r;
        for (int c = 0; c < 3; ++c)
            r.m_Col[c] = apply(b.m_Col[c]);
        r.m_Col[3] = apply(b.m_Col[3]) + a.m_Col[3];
        return r;
    };
    // Half of 90 degrees is 45, whose sine and cosine are both the square root of 0.5; hence the
    // equal pairs in the two turns.
    const float h = std::sqrt(0.5f);
    const kinovar::float4 one(1.0f, 1.0f, 1.0f, 1.0f);
    const kinovar::float4 turnY(0.0f, h, 0.0f, h);  // 90 degrees about y
    const kinovar::float4 turnZ(0.0f, 0.0f, h, h);
    const kinovar::float4 still(0.0f, 0.0f, 0.0f, 1.0f);
    const kinovar::SkeletonMatrix root = matrixOf(kinovar::float4(5.0f, 1.0f, -2.0f, 0.0f), turnY, kinovar::float4(2.0f, 2.0f, 2.0f, 1.0f));
    // An x scale of 0 flattens the first axis, so the matrix has no inverse.
    const kinovar::SkeletonMatrix singular = matrixOf(kinovar::float4(5.0f, 1.0f, -2.0f, 0.0f), turnY, kinovar::float4(0.0f, 1.0f, 1.0f, 1.0f));
    // Inputs are global matrices of the root and a node; the remaining members are the node's
    // expected transform relative to that root.
    struct Case
    {
        const char* name;
        kinovar::SkeletonMatrix root;
        kinovar::SkeletonMatrix node;
        Vector3f position;
        Quaternionf rotation;
        // In the first case the node's global position is (5, 5, -2); less the root's (5, 1, -2)
        // that is (0, 4, 0), and halved by the scale (0, 2, 0). In the singular case the
        // translation is still subtracted, so (6, 1, -2) gives (1, 0, 0). In the last the turned
        // second axis is (-2, 0, 0), which has no y part, so the y scale is 0 although the node
        // was scaled by 2.
        Vector3f scale;
    } cases[] = {
        {"under a turned, scaled root the local comes back",
         root, compose(root, matrixOf(kinovar::float4(0.0f, 2.0f, 0.0f, 0.0f), turnZ, kinovar::float4(1.0f, 3.0f, 0.5f, 1.0f))),
         Vector3f(0.0f, 2.0f, 0.0f), Quaternionf(0.0f, 0.0f, h, h), Vector3f(1.0f, 3.0f, 0.5f)},
        {"a singular root inverts to the identity",
         singular, matrixOf(kinovar::float4(6.0f, 1.0f, -2.0f, 0.0f), turnZ, one),
         Vector3f(1.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, h, h), Vector3f(1.0f, 1.0f, 1.0f)},
        {"a collapsed first axis gives the unit axes",
         matrixOf(kinovar::float4(0.0f, 0.0f, 0.0f, 0.0f), still, one),
         matrixOf(kinovar::float4(0.0f, 0.0f, 3.0f, 0.0f), turnZ, kinovar::float4(0.0f, 2.0f, 1.0f, 1.0f)),
         Vector3f(0.0f, 0.0f, 3.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const kinovar::ExposedLocalTransform local = kinovar::ExposedLocalFromGlobal(c.root, c.node);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(local.position[i], c.position[i], 1e-5f);
            EXPECT_NEAR(local.scale[i], c.scale[i], 1e-5f);
        }
        // A quaternion and its negative describe the same rotation, so comparing components could
        // fail on a correct result. The absolute dot product of two unit quaternions is 1 exactly
        // when the rotations agree.
        const float alike = std::fabs(local.rotation.x * c.rotation.x + local.rotation.y * c.rotation.y +
                                      local.rotation.z * c.rotation.z + local.rotation.w * c.rotation.w);
        EXPECT_NEAR(alike, 1.0f, 1e-5f);
    }
}
