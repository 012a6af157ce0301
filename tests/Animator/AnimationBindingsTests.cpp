// The set bindings of clips and controllers, their bound curves on a small
// hierarchy (root -> "a", "b"), the writers, and the transform paths and
// skeleton bindings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Director/Bindings/AnimationSetBindings.h"
#include "Runtime/Director/Bindings/BoundCurveSet.h"
#include "Runtime/Director/Bindings/SkeletonTransformBinding.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Animator/AnimatorTestSupport.h"
#include "tests/Animator/Support/ControllerBuilder.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

namespace cb = controller_builder;
using kinovar::AnimationSetBindings;

namespace
{
uint32_t BindingsTestHash(const char* text)
{
    return ComputeNameHash(text);
}

GenericBinding TransformCurve(const char* path, uint32_t attribute, uint8_t customType = 0)
{
    GenericBinding binding;
    binding.path = BindingsTestHash(path);
    binding.attribute = attribute;
    binding.classID = kClassTransform;
    binding.customType = customType;
    return binding;
}

GenericBinding FieldCurve(const char* path, const char* attribute, int32_t classID, uint8_t customType = 0)
{
    GenericBinding binding;
    binding.path = BindingsTestHash(path);
    binding.attribute = BindingsTestHash(attribute);
    binding.classID = classID;
    binding.customType = customType;
    return binding;
}

std::vector<int16_t> MapOf(const int16_t* map, uint32_t count)
{
    return map != nullptr ? std::vector<int16_t>(map, map + count) : std::vector<int16_t>();
}

class AnimationBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Before = LiveInstanceIDs();
        root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
        a = CreateGameObjectWithComponents("a", "Transform", nullptr);
        b = CreateGameObjectWithComponents("b", "Transform", nullptr);
        a->GetTransform().SetParent(&root->GetTransform());
        b->GetTransform().SetParent(&root->GetTransform());
        a->GetTransform().SetLocalPosition(Vector3f(0, 1, 0));
        avatar = kinovar::CreateDefaultAvatarConstant(allocator);
    }
    void TearDown() override
    {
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
        kinovar::ClipMuscleConstant& muscle = *clip->CreateMuscleConstant();
        kinovar::memory::ChainedAllocator& blocks = clip->GetClipAllocator();
        kinovar::Clip* data = kinovar::CreateBlobRecord<kinovar::Clip>(&blocks);
        muscle.m_Clip.Set(data);
        data->m_StreamedClip.curveCount = streamed;
        kinovar::ResizeBlobArray(data->m_ConstantClip.data, uint32_t(constants.size()), &blocks);
        for (uint32_t i = 0; i < constants.size(); ++i)
            data->m_ConstantClip.data[i] = constants[i];
        clip->SetMuscleClipSize(1);
        for (const GenericBinding& binding : bindings)
            clip->GetGenericBindings().push_back(binding);
        m_Clips.push_back(clip);
        return clip;
    }
    AnimationSetBindings& Set(std::vector<AnimationClip*> clips)
    {
        return *m_Sets.emplace_back(kinovar::CreateAnimationSetBindingsForClips(clips.data(), uint32_t(clips.size()), allocator));
    }
    kinovar::BoundCurveSet& Bind(const AnimationSetBindings& set, bool dropConstants)
    {
        return *m_Bound.emplace_back(
            kinovar::CreateBoundCurveSet(set, root->GetTransform(), *avatar, nullptr, dropConstants, allocator));
    }
    // The set fixture's two clips; the second's constant position of "a".
    std::vector<AnimationClip*> FixtureClips(float secondY = 1.0f)
    {
        AnimationClip* first = Clip({TransformCurve("b", 1), FieldCurve("b", "m_IsActive", kClassGameObject),
                                     TransformCurve("a", 1)},
                                    4, {0, 1, 0});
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
    ASSERT_EQ(set.transformBindingsCount, 2u);
    EXPECT_EQ(set.transformBindings[0].path, BindingsTestHash("b"));
    EXPECT_EQ(set.transformBindings[1].path, BindingsTestHash("a"));
    EXPECT_EQ(set.transformBindings[1].attribute, 1u);
    EXPECT_EQ(set.animatedTransformCount, 1u);
    EXPECT_EQ(std::vector<float>(set.constantValues, set.constantValues + set.constantValueCount),
              (std::vector<float>{0, 1, 0}));
    const kinovar::BlobArray<kinovar::ValueConstant>& values = set.animationSet->m_ValueArrayConstant->m_ValueArray;
    ASSERT_EQ(values.count, 3u);
    const kinovar::ValueConstant expected[3] = {{0x7C5A22F6u, 0, 1, 0}, {0x71BEEFF9u, 0, 6, 0}, {0xE8B7BE43u, 0, 6, 1}};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(values[i], expected[i]) << i;
    const kinovar::AnimationSetClip& first = set.animationSet->m_ClipArray[0];
    const kinovar::AnimationSetClip& second = set.animationSet->m_ClipArray[1];
    EXPECT_EQ(MapOf(first.m_PositionIndex, 2), (std::vector<int16_t>{0, 4}));
    EXPECT_EQ(MapOf(first.m_FloatIndex, 1), (std::vector<int16_t>{3}));
    EXPECT_EQ(first.m_CurveCount, 4u);
    EXPECT_EQ(MapOf(second.m_PositionIndex, 2), (std::vector<int16_t>{-1, 0}));
    EXPECT_EQ(second.m_CurveCount, 0u);
    EXPECT_EQ(set.animationSet->m_IntegerRemapStride, 4);
    EXPECT_EQ(set.animationSet->m_GravityWeightIndex, -1);

    const AnimationSetBindings& differing = Set(FixtureClips(1.0000001f));
    EXPECT_EQ(differing.animatedTransformCount, 2u) << "a constant differing in one bit is animated";
    EXPECT_EQ(differing.constantValueCount, 0u);
}

TEST_F(AnimationBindingsTest, RotationsShareAValueAndSomeBindingsGetNone)
{
    AnimationClip* quaternion = Clip({TransformCurve("a", 2), FieldCurve("b", "m_IsActive", kClassGameObject)}, 5, {});
    AnimationClip* euler = Clip({TransformCurve("a", 4, 14), FieldCurve("", "LeftHand.Thumb", kClassAnimator, 8),
                                 TransformCurve("b", 5)},
                                5, {});
    cb::Controller description = cb::MakeRingController(1);
    description.parameters.clear();
    cb::Layer masked;
    masked.skeletonMask = {{BindingsTestHash("a"), 0.0f}};
    description.layers.push_back(masked);
    kinovar::memory::ChainedAllocator blob;
    const kinovar::ControllerConstant* constant = cb::LayOutController(description, blob);
    AnimationClip* clips[2] = {quaternion, euler};
    AnimationSetBindings* set = kinovar::CreateControllerSetBindingsFromClips(constant, clips, 2, allocator);
    ASSERT_NE(set, nullptr);
    const kinovar::AnimationSet& animationSet = *set->animationSet;
    const kinovar::BlobArray<kinovar::ValueConstant>& values = animationSet.m_ValueArrayConstant->m_ValueArray;
    ASSERT_EQ(values.count, 3u) << "one float, one rotation and a binding without value";
    EXPECT_EQ(values[1].m_Type, uint32_t(kinovar::kValueRotation));
    EXPECT_EQ(values[2].m_Type, uint32_t(kinovar::kValueNoType)) << "Transform attribute 5";
    EXPECT_EQ(set->floatBindingsCount, 1u) << "the muscle curve is the animator's own";
    EXPECT_EQ(MapOf(animationSet.m_ClipArray[0].m_QuaternionIndex, 1), (std::vector<int16_t>{0}));
    EXPECT_EQ(MapOf(animationSet.m_ClipArray[1].m_QuaternionIndex, 1), (std::vector<int16_t>{-1}));
    EXPECT_EQ(MapOf(animationSet.m_ClipArray[1].m_EulerIndex, 1), (std::vector<int16_t>{0}));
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
    AnimationClip* healthy = Clip({TransformCurve("b", 1)}, 3, {});
    // An index array past the clip's curves samples no more than it has.
    healthy->GetMuscleConstantForEditing()->m_IndexArray[3] = 40;
    const AnimationSetBindings& set = Set({damaged, healthy, nullptr});
    EXPECT_EQ(set.transformBindingsCount, 1u);
    EXPECT_EQ(set.animationSet->m_ClipArray[0].m_PositionIndex, nullptr) << "an empty entry";
    EXPECT_EQ(set.animationSet->m_ClipArray[1].m_CurveCount, 3u);
    EXPECT_EQ(log.Messages().size(), 1u) << log.Text();
}

TEST_F(AnimationBindingsTest, BindingDropsConstantsAtTheirDefaults)
{
    const AnimationSetBindings& set = Set(FixtureClips());
    const kinovar::BoundCurveSet& dropped = Bind(set, true);
    EXPECT_EQ(dropped.transformCurveCount, 1u) << "\"a\" is already at (0, 1, 0)";
    EXPECT_TRUE(dropped.allConstantsAtDefault);
    EXPECT_EQ(dropped.valueMemory->valueConstant->m_ValueArray.count, 2u);
    const kinovar::BoundCurveSet& all = Bind(set, false);
    EXPECT_EQ(all.transformCurveCount, 2u);
    EXPECT_FALSE(all.allConstantsAtDefault);
    EXPECT_EQ(all.valueMemory->values->m_PositionValues[1], kinovar::float4(0, 1, 0, 0)) << "defaults from the scene";

    a->GetTransform().SetLocalPosition(Vector3f(0, 1.00002f, 0));
    const kinovar::BoundCurveSet& moved = Bind(set, true);
    EXPECT_EQ(moved.transformCurveCount, 2u);
    EXPECT_FALSE(moved.allConstantsAtDefault);
    EXPECT_EQ(moved.transformChangeFlags, uint32_t(kPositionChanged | kRotationChanged));

    // A float curve whose path names no transform stays unbound and untouched.
    const AnimationSetBindings& lost = Set({Clip({FieldCurve("nowhere", "m_IsActive", kClassGameObject)}, 1, {})});
    const kinovar::BoundCurveSet& unbound = Bind(lost, false);
    EXPECT_EQ(unbound.floatCurves[0].bindType, 0u);
    kinovar::ValueArray& values = *unbound.valueMemory->values;
    values.m_FloatValues[0] = 7.0f;
    kinovar::WriteBoundFloats(unbound, values);
    EXPECT_EQ(values.m_FloatValues[0], 7.0f);
}

TEST_F(AnimationBindingsTest, FieldWritesCallEachChangedObjectOncePerRun)
{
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
    EXPECT_EQ(first->speed + first->weight, 3.0f);
    kinovar::WriteBoundFloats(bound, values);
    EXPECT_EQ(first->animationAwakes, 1) << "nothing changed";

    // Targets A, B, A: three runs (a binding list in that order by hand).
    AnimationSetBindings interleaved = together;
    GenericBinding order[3] = {speedA, speedB, weightA};
    interleaved.floatBindings = order;
    interleaved.floatBindingsCount = 3;
    kinovar::ValueArrayConstant* table = kinovar::CreateValueArrayConstant(kinovar::kValueFloat, 3, allocator);
    kinovar::AnimationSet animationSet = *together.animationSet;
    animationSet.m_ValueArrayConstant = table;
    interleaved.animationSet = &animationSet;
    kinovar::BoundCurveSet& runs = *kinovar::CreateBoundCurveSet(interleaved, root->GetTransform(), *avatar, nullptr, false,
                                                                 allocator);
    first->animationAwakes = 0;
    kinovar::ValueArray& runValues = *runs.valueMemory->values;
    runValues.m_FloatValues[0] = 5.0f;
    runValues.m_FloatValues[1] = 6.0f;
    runValues.m_FloatValues[2] = 7.0f;
    kinovar::WriteBoundFloats(runs, runValues);
    EXPECT_EQ(first->animationAwakes + other->animationAwakes, 3);
    EXPECT_EQ(first->animationAwakes, 2);

    // A destroyed target unbinds its curves; the next write skips them.
    DestroyObjectHighLevel(other);
    EXPECT_EQ(runs.floatCurves[1].bindType, 0u);
    runValues.m_FloatValues[0] = 8.0f;
    kinovar::WriteBoundFloats(runs, runValues);
    EXPECT_EQ(first->speed, 8.0f);
    kinovar::DestroyBoundCurveSet(&runs, allocator);
    kinovar::DestroyValueArrayConstant(table, allocator);
}

TEST_F(AnimationBindingsTest, TransformWritesStoreOrCheckAndAnnounceOnce)
{
    const AnimationSetBindings& set = Set({Clip({TransformCurve("a", 1), TransformCurve("b", 2), TransformCurve("", 3)}, 10, {})});
    const kinovar::BoundCurveSet& bound = Bind(set, false);
    EXPECT_EQ(bound.rootScaleIndex, 0);
    EXPECT_TRUE(kinovar::IsRootTransformAnimated(bound, true));
    kinovar::ValueArray& values = *bound.valueMemory->values;
    values.m_PositionValues[0] = kinovar::float4(1, 2, 3, 0);
    values.m_QuaternionValues[0] = kinovar::float4(0, 0, 0, 0);
    values.m_ScaleValues[0] = kinovar::float4(2, 2, 2, 1);
    kinovar::WriteTransformCurves(bound, values, root->GetTransform());
    Transform& ta = a->GetTransform();
    EXPECT_EQ(ta.GetLocalPosition().y, 2.0f);
    EXPECT_EQ(ta.GetPendingChangeMask(), uint8_t(kPositionChanged)) << "stored, announced later";
    EXPECT_EQ(b->GetTransform().GetLocalRotation().w, 1.0f) << "a zero rotation leaves the rotation";
    EXPECT_EQ(b->GetTransform().GetPendingChangeMask(), 0u);
    EXPECT_EQ(root->GetTransform().GetLocalScale().x, 1.0f) << "the root is the root writer's";
    kinovar::ApplyTransformChanges(root->GetTransform());
    EXPECT_EQ(ta.GetPendingChangeMask(), 0u);
    kinovar::WriteRootTransform(bound, values, root->GetTransform(), true);
    EXPECT_EQ(root->GetTransform().GetLocalScale().z, 2.0f);
}

TEST_F(AnimationBindingsTest, PathTablesAndSkeletonBindings)
{
    GameObject* body = CreateGameObjectWithComponents("Body", "Transform", nullptr);
    GameObject* arm = CreateGameObjectWithComponents("Arm", "Transform", nullptr);
    GameObject* head = CreateGameObjectWithComponents("Head", "Transform", nullptr);
    GameObject* top = CreateGameObjectWithComponents("Top", "Transform", nullptr);
    body->GetTransform().SetParent(&top->GetTransform());
    arm->GetTransform().SetParent(&body->GetTransform());
    head->GetTransform().SetParent(&top->GetTransform());
    kinovar::TransformPathTable table;
    kinovar::CollectTransformPaths(top->GetTransform(), BeginHashState(), table, avatar, true);
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].pathHash, 0u);
    EXPECT_EQ(table[0].transform, &top->GetTransform());
    EXPECT_EQ(table[1].pathHash, BindingsTestHash("Body"));
    EXPECT_EQ(table[2].pathHash, 0xB3C0B709u) << "Body/Arm before Body's next sibling";
    EXPECT_EQ(table[3].pathHash, BindingsTestHash("Head"));
    EXPECT_EQ(table[2].index, -1) << "no skeleton node";

    // Without a rig no node is bound; exposed children through the name IDs.
    kinovar::SkeletonTransformBinding* skeleton = kinovar::CreateSkeletonTransformBinding(top->GetTransform(), *avatar, allocator);
    EXPECT_EQ(skeleton->nodeCount, 0u);
    EXPECT_EQ(skeleton->rootGameObjectID, top->GetInstanceID());
    kinovar::DestroySkeletonTransformBinding(skeleton, allocator);
    kinovar::memory::ChainedAllocator names;
    kinovar::AvatarConstant named = *avatar;
    kinovar::ResizeBlobArray(named.m_SkeletonNameIDArray, 2, &names);
    named.m_SkeletonNameIDArray[0] = BindingsTestHash("Body/Arm");
    named.m_SkeletonNameIDArray[1] = BindingsTestHash("Head");
    kinovar::SkeletonTransformBinding* exposed = kinovar::CreateExposedTransformBinding(top->GetTransform(), named, allocator);
    ASSERT_EQ(exposed->exposedCount, 1u) << "only direct children";
    EXPECT_EQ(exposed->exposed[0].transform, &head->GetTransform());
    EXPECT_EQ(exposed->exposed[0].writeNodeIndex, 1);
    DestroyObjectHighLevel(head);
    EXPECT_EQ(exposed->exposed[0].transform, nullptr) << "a destroyed transform leaves its slot";
    kinovar::DestroySkeletonTransformBinding(exposed, allocator);
}

TEST_F(AnimationBindingsTest, AControllerBuildsItsSetOnceInItsBlob)
{
    AnimationClip* clip = FixtureClips()[0];
    cb::Controller description = cb::MakeRingController(2);
    description.parameters.push_back({.id = BindingsTestHash("m_IsActive"), .type = kinovar::kValueFloat});
    AnimatorController* controller = cb::NewAnimatorController(description, "Bound", 1);
    controller->GetAnimationClips()[0] = PPtr<AnimationClip>(clip);
    controller->AwakeFromLoad(kDidLoadFromDisk);
    const AnimationSetBindings* set = controller->GetAnimationSet();
    ASSERT_NE(set, nullptr);
    controller->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(controller->GetAnimationSet(), set) << "built once";
    EXPECT_EQ(set->animationSet->m_ClipArray[0].m_Clip, clip);
    EXPECT_EQ(set->animationSet->m_ParameterMap[2], -1) << "no Animator curve drives it";
    bool inBlob = false;
    for (const auto* block = controller->GetControllerAllocator().GetFirstBlock(); block != nullptr; block = block->next)
        inBlob |= reinterpret_cast<const uint8_t*>(set) >= block->dataStart &&
                  reinterpret_cast<const uint8_t*>(set) < block->dataStart + block->capacity;
    EXPECT_TRUE(inBlob);
    // The clean-up of destruction (run again by the destruction itself).
    controller->CleanupBeforeDestroy();
    EXPECT_EQ(controller->GetAnimationSet(), nullptr);
    EXPECT_EQ(controller->GetControllerAllocator().GetFirstBlock(), nullptr) << "every block given back";
}
