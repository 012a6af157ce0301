// Binding curves on a small hierarchy (root -> "Body" -> "Arm", a sprite
// renderer and a probe component on "Body"): the name hashes, what binds to
// what, the value accessors, custom bindings and the tables' sharing.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/Animation/GenericAnimationBinding.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Animation/AnimationTestSupport.h"
#include "tests/Support/ObjectCleanup.h"

IMPLEMENT_OBJECT_CLASS(AnimatedProbe, false)

template<class TransferFunction>
void AnimatedProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(speed, "m_Speed");
    // Same type as m_Speed, so the flag alone explains why the case table expects this field to be
    // refused.
    transfer.Transfer(locked, "m_Locked", kAnimationTestNotAnimatable);
    transfer.Transfer(flag, "m_Flag", 0x100);
    transfer.Transfer(count, "m_Count");
}

namespace
{
uint32_t Hash(const char* text)
{
    return ComputeNameHash(text);
}

// A customType of 0 leaves the look-up to the class's own fields. Members not set here, such as
// isPPtrCurve, keep what GenericBinding gives them.
GenericBinding Binding(uint32_t path, const char* attribute, int32_t classID, uint8_t customType = 0)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = Hash(attribute);
    binding.classID = classID;
    binding.customType = customType;
    return binding;
}

// Builds the hierarchy anew for each test, because the tests change colours, flips and active
// flags on it.
class GenericBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before anything is created, so TearDown also destroys what a test adds itself,
        // such as the second game object or the sprite.
        m_Before = LiveInstanceIDs();
        root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
        body = CreateGameObjectWithComponents("Body", "Transform", "SpriteRenderer", nullptr);
        arm = CreateGameObjectWithComponents("Arm", "Transform", nullptr);
        // Parenting is what makes the paths below the root \"Body\" and \"Body/Arm\", whose hashes
        // the bindings use.
        body->GetTransform().SetParent(&root->GetTransform());
        arm->GetTransform().SetParent(&body->GetTransform());
        renderer = body->QueryComponent<SpriteRenderer>();
        probe = static_cast<AnimatedProbe*>(AddComponent(*body, kClassAnimatedProbe));
    }
    void TearDown() override { DestroyObjectsCreatedSince(m_Before); }

    // The target is passed in already resolved; the path in the binding does not search for it.
    // Several tests bind with path 0 straight to \"Body\" and still succeed.
    int32_t Bind(const GenericBinding& binding, GameObject& target, BoundCurve& bound)
    {
        return GetGenericBindingCache().BindCurve(binding, target.GetTransform(), bound);
    }

    GameObject* root = nullptr;
    GameObject* body = nullptr;
    GameObject* arm = nullptr;
    SpriteRenderer* renderer = nullptr;
    AnimatedProbe* probe = nullptr;

private:
    std::vector<InstanceID> m_Before;
};
}

TEST(BindingHashes, PathsAndAttributesHashWholeAndIncrementally)
{
    EXPECT_EQ(EndHashState(BeginHashState()), 0u) << "the root's empty path";
    EXPECT_EQ(Hash(""), 0u);
    EXPECT_EQ(Hash("Body"), 0x7B9AA48Cu);
    EXPECT_EQ(Hash("Body/Arm"), 0xB3C0B709u);
    // The path helper puts the slash between two parts but none before the first, so hashing
    // \"Body\" and then \"Arm\" equals hashing \"Body/Arm\" in one go. A walk down the hierarchy
    // can therefore extend its parent's state.
    EXPECT_EQ(EndHashState(AppendPathHash(AppendPathHash(BeginHashState(), "Body"), "Arm")), 0xB3C0B709u);
    EXPECT_EQ(Hash("m_IsActive"), 0x7C5A22F6u);
    EXPECT_EQ(GetGenericBindingCache().GetIsActiveHash(), 0x7C5A22F6u);
    // The attribute helper works the same way with a dot as the separator: \"m_Color\" and \"a\"
    // give \"m_Color.a\".
    EXPECT_EQ(EndHashState(AppendAttributeHash(AppendAttributeHash(BeginHashState(), "m_Color"), "a")),
              Hash("m_Color.a"));
}

TEST_F(GenericBindingTest, CurvesBindToTheValueTheyName)
{
    const uint32_t bodyPath = Hash("Body");
    struct Case
    {
        // The expected result is what BindCurve returns, the kind is what it leaves in the curve.
        // They are separate because they can disagree: the animator curve reports kBindFloat yet
        // stays unbound.
        const char* what;
        GameObject* target;
        GenericBinding binding;
        int32_t result;
        uint32_t kind;
    };
    // The cases come in pairs that differ in one point: the active flag binds on \"Body\" but not
    // on the root with path 0, m_Speed binds but m_Locked does not, and m_Color.a binds through
    // SpriteRenderer as well as through its base Renderer. The last two keep an ID outside the
    // class table, on either side, from being used as an index.
    const Case cases[] = {
        {"active flag below the root", body, Binding(bodyPath, "m_IsActive", kClassGameObject),
         kBindBool, kBindGameObjectActive},
        {"active flag of the root", root, Binding(0, "m_IsActive", kClassGameObject),
         kBindRefused, kUnboundCurve},
        {"other game object field", body, Binding(bodyPath, "m_Layer", kClassGameObject),
         kBindRefused, kUnboundCurve},
        {"colour alpha", body, Binding(bodyPath, "m_Color.a", kClassSpriteRenderer), kBindFloat,
         kBindFloatField},
        {"bool flip", body, Binding(bodyPath, "m_FlipX", kClassSpriteRenderer), kBindBool,
         kBindBoolField},
        {"int field", body, Binding(bodyPath, "m_SortingLayerID", kClassSpriteRenderer),
         kBindRefused, kUnboundCurve},
        {"base-class bool-flagged UInt8", body, Binding(bodyPath, "m_Flag", kClassAnimatedProbe),
         kBindBool, kBindBoolField},
        {"a base class finds the derived component", body,
         Binding(bodyPath, "m_Color.a", kClassRenderer), kBindFloat, kBindFloatField},
        {"probe float", body, Binding(bodyPath, "m_Speed", kClassAnimatedProbe), kBindFloat,
         kBindFloatField},
        {"not animatable", body, Binding(bodyPath, "m_Locked", kClassAnimatedProbe),
         kBindRefused, kUnboundCurve},
        {"class absent from the object", arm, Binding(Hash("Body/Arm"), "m_Color.a", kClassSpriteRenderer),
         kBindRefused, kUnboundCurve},
        {"animator curve", body, Binding(bodyPath, "RootT.x", kClassAnimator), kBindFloat,
         kUnboundCurve},
        {"class ID past the table", body, Binding(bodyPath, "m_Speed", 327), kBindRefused,
         kUnboundCurve},
        {"negative class ID", body, Binding(bodyPath, "m_Speed", -1), kBindRefused,
         kUnboundCurve},
    };
    for (const Case& c : cases)
    {
        // A new curve for each case, so a kind left by the previous binding cannot pass for this
        // one's result.
        BoundCurve bound;
        EXPECT_EQ(Bind(c.binding, *c.target, bound), c.result) << c.what;
        EXPECT_EQ(bound.bindType, c.kind) << c.what;
    }
}

TEST_F(GenericBindingTest, ComponentsOfABoundClassShareOneTable)
{
    GameObject* other = CreateGameObjectWithComponents("Other", "Transform", "SpriteRenderer", nullptr);
    BoundCurve first, second;
    ASSERT_EQ(Bind(Binding(0, "m_Color.a", kClassSpriteRenderer), *body, first), kBindFloat);
    // Counted after the first binding, which may have to build the table. The second component of
    // the class must not add another.
    const int32_t built = GetGenericBindingCache().GetBuiltTableCount();
    ASSERT_EQ(Bind(Binding(0, "m_Color.a", kClassSpriteRenderer), *other, second), kBindFloat);
    EXPECT_EQ(GetGenericBindingCache().GetBuiltTableCount(), built);
    // A shared table holds field offsets, not addresses. Taking each renderer's own address from
    // its target must leave the same distance for both.
    EXPECT_EQ(static_cast<uint8_t*>(second.targetPtr) - reinterpret_cast<uint8_t*>(other->QueryComponent<SpriteRenderer>()),
              static_cast<uint8_t*>(first.targetPtr) - reinterpret_cast<uint8_t*>(renderer));
}

TEST_F(GenericBindingTest, ValuesAreReadAndWrittenByKind)
{
    BoundCurve alpha, flip, active;
    ASSERT_EQ(Bind(Binding(0, "m_Color.a", kClassSpriteRenderer), *body, alpha), kBindFloat);
    ASSERT_EQ(Bind(Binding(0, "m_FlipX", kClassSpriteRenderer), *body, flip), kBindBool);
    ASSERT_EQ(Bind(Binding(Hash("Body"), "m_IsActive", kClassGameObject), *body, active), kBindBool);

    // For a float field the return value says whether the stored value changed.
    EXPECT_TRUE(SetBoundFloatValue(alpha, 0.5f));
    EXPECT_EQ(renderer->GetColor().a, 0.5f);
    EXPECT_EQ(GetBoundFloatValue(alpha), 0.5f);
    // 2.0 lies outside the usual colour range and is stored as it is. Had it been clamped to 1.0,
    // the second write would compare 2.0 with 1.0 and report a change.
    EXPECT_TRUE(SetBoundFloatValue(alpha, 2.0f));
    EXPECT_FALSE(SetBoundFloatValue(alpha, 2.0f)) << "the same value twice";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN compares unequal even to itself, so a test for inequality sees a change on each write.
    EXPECT_TRUE(SetBoundFloatValue(alpha, nan));
    EXPECT_TRUE(SetBoundFloatValue(alpha, nan)) << "a NaN always counts as changed";

    // A float becomes true when its magnitude is above 0.001, whatever its sign: 0.001 itself
    // stays false, while -0.0011 is true. The values alternate so that each write has to flip the
    // byte.
    const struct
    {
        float written;
        bool stored;
    } flips[] = {{1.0f, true}, {0.0005f, false}, {-0.002f, true}, {0.001f, false}, {-0.0011f, true}};
    for (const auto& c : flips)
    {
        SetBoundFloatValue(flip, c.written);
        EXPECT_EQ(renderer->GetFlipX(), c.stored) << c.written;
        // Reading gives back the stored byte as 1 or 0, not the float that was written: -0.002
        // reads as 1.
        EXPECT_EQ(GetBoundFloatValue(flip), c.stored ? 1.0f : 0.0f) << c.written;
    }
    // The loop ended on -0.0011, which left the flip true, so writing 1.0 stores the same byte.
    EXPECT_FALSE(SetBoundFloatValue(flip, 1.0f)) << "unchanged byte";

    EXPECT_EQ(GetBoundFloatValue(active), 1.0f);
    // The object does become inactive, as the next line shows, yet the call returns false. For the
    // active flag the return value does not report a change.
    EXPECT_FALSE(SetBoundFloatValue(active, 0.0f));
    EXPECT_FALSE(body->IsSelfActive());
    // The write goes through the game object, so the child's effective state follows as well,
    // which a bare write to the flag would not ensure.
    EXPECT_FALSE(arm->IsActive());
    EXPECT_EQ(GetBoundFloatValue(active), 0.0f);
    SetBoundFloatValue(active, 1.0f);
    EXPECT_TRUE(arm->IsActive());

    // A curve that was never bound takes writes without effect and reads as zero, so callers need
    // not test for it first.
    BoundCurve unbound;
    EXPECT_FALSE(SetBoundFloatValue(unbound, 1.0f));
    EXPECT_EQ(GetBoundFloatValue(unbound), 0.0f);
    EXPECT_FALSE(SetBoundInstanceID(unbound, 5));
    EXPECT_EQ(GetBoundInstanceID(unbound), 0);
}

TEST_F(GenericBindingTest, SpriteCurvesBindThroughTheRendererCustomBinding)
{
    ASSERT_NE(GetGenericBindingCache().GetCustomBinding(kSpriteRendererSpriteBinding), nullptr)
        << "the sprite renderer registered its binding at class start-up";
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(kClassSprite, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    GenericBinding binding = Binding(Hash("Body"), "", kClassSpriteRenderer, kSpriteRendererSpriteBinding);
    binding.attribute = 0;
    // Marks the curve as one of object references, whose values are instance IDs and not floats.
    binding.isPPtrCurve = 1;
    BoundCurve bound;
    // For an object-reference curve the result is the class of the objects it may hold, here
    // kClassSprite, in place of kBindFloat or kBindBool.
    EXPECT_EQ(GetGenericBindingCache().BindPPtrCurve(binding, body->GetTransform(), bound), kClassSprite);
    // The custom type itself becomes the bind type; the accessors later use it to reach the
    // registered binding again.
    EXPECT_EQ(bound.bindType, uint32_t(kSpriteRendererSpriteBinding));
    EXPECT_EQ(bound.targetObject, renderer);
    // False again although the sprite was set, as the two checks below prove: this return value is
    // not a success flag.
    EXPECT_FALSE(SetBoundInstanceID(bound, sprite->GetInstanceID()));
    EXPECT_EQ(renderer->GetSpriteID(), sprite->GetInstanceID());
    EXPECT_EQ(GetBoundInstanceID(bound), sprite->GetInstanceID());

    // An object-reference curve on a native field without a custom binding
    // stays unbound.
    BoundCurve native;
    EXPECT_EQ(GetGenericBindingCache().BindPPtrCurve(Binding(0, "m_Sprite", kClassSpriteRenderer), body->GetTransform(),
                                                     native),
              kBindRefused);
}

TEST_F(GenericBindingTest, RefusedCustomBindingsLeaveTheCurveUntouched)
{
    // Neither value is one a binding here would leave behind, so an early write before the refusal
    // would show. Callers may rely on a refused custom binding not disturbing the curve they pass.
    BoundCurve sentinel;
    sentinel.bindType = 99;
    sentinel.attribute = 1234;
    const GenericBinding cases[] = {
        Binding(0, "intensity", kClassSpriteRenderer, 25),  // no binding registered for 25
        Binding(0, "intensity", kClassSpriteRenderer, 26),  // past the custom slots
        Binding(0, "intensity", kClassCamera, kSpriteRendererSpriteBinding),  // no such component
        Binding(0, "m_Enabled", kClassTransform, kMonoBehaviourPropertyBinding),  // the binding's class is another
    };
    for (const GenericBinding& binding : cases)
    {
        // Copied for each case, so that a change made by one cannot hide behind the next.
        BoundCurve bound = sentinel;
        EXPECT_EQ(Bind(binding, *body, bound), kBindRefused) << int(binding.customType);
        EXPECT_EQ(bound.bindType, 99u);
        EXPECT_EQ(bound.attribute, 1234u);
    }
}
