// Binding curves to the fields of script behaviours (AnimationBindingFixtures.cs):
// which fields bind, the tables shared per script class, object references
// stored through the runtime, the behaviour's enabled switch.
#include "tests/ScriptApi/ScriptFramesTest.h"

#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/Animation/GenericAnimationBinding.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Gives each test a game object with an AnimatedFields behaviour and a script object for the same
// class. A test describes a curve with Field, resolves it with Bind, and compares the resulting
// BoundCurve with the field's real place in the managed object, which FieldAddress works out.
class AnimationBindingTest : public ScriptFramesTest
{
protected:
    void SetUp() override
    {
        ScriptFramesTest::SetUp();
        // The cache is shared between tests, and a table left by an earlier one would be reused,
        // so the bind that should build a table would not raise the built count.
        GetGenericBindingCache().ClearScriptTables();
        behaviour = AddBehaviour("AnimatedFields", &go);
        script = CreateMonoScriptForClass(ManagedTestClass("AnimatedFields"));
    }

    // A binding names its field by the hash of the name and its class by the script's instance ID,
    // so neither the name nor the behaviour itself is stored in it.
    GenericBinding Field(const char* attribute, bool pptr = false)
    {
        GenericBinding binding;
        binding.attribute = ComputeNameHash(attribute);
        binding.classID = kClassMonoBehaviour;
        binding.script = script->GetInstanceID();
        binding.isPPtrCurve = pptr ? 1 : 0;
        return binding;
    }
    // The result is a value kind such as kBindFloat for plain curves, the class ID of the field's
    // type for object references, or kBindRefused. Without a target the curve is bound on the
    // fixture's own game object.
    int32_t Bind(const GenericBinding& binding, BoundCurve& bound, GameObject* target = nullptr)
    {
        Transform& transform = (target != nullptr ? target : go)->GetTransform();
        return binding.isPPtrCurve ? GetGenericBindingCache().BindPPtrCurve(binding, transform, bound)
                                   : GetGenericBindingCache().BindCurve(binding, transform, bound);
    }
    // Adds the field's offset to the start of the managed instance. The offset is looked up in
    // AnimatedFields, so the behaviour passed in must be of that class or derive from it.
    uint8_t* FieldAddress(MonoBehaviour* of, const char* name)
    {
        ScriptingField* field = ScriptingClassGetField(ManagedTestClass("AnimatedFields"), name);
        return reinterpret_cast<uint8_t*>(of->GetInstance()) + ScriptingFieldGetOffset(field);
    }

    GameObject* go = nullptr;
    MonoBehaviour* behaviour = nullptr;
    MonoScript* script = nullptr;
};
}

TEST_F(AnimationBindingTest, ScriptFieldsBindByKind)
{
    // A field binds only when its type and the curve's kind agree: "target" binds as an object
    // reference and is refused as a float curve, while "speed" does the reverse. For "target" the
    // expected result is the class ID of the field's type.
    const struct
    {
        const char* field;
        bool pptr;
        int32_t result;
        uint32_t kind;
    } cases[] = {
        {"speed", false, kBindFloat, kBindFloatField},
        {"visible", false, kBindBool, kBindBoolField},
        {"count", false, kBindRefused, kUnboundCurve},
        {"target", true, kClassTransform, kBindScriptObjectReference},
        {"target", false, kBindRefused, kUnboundCurve},
        {"speed", true, kBindRefused, kUnboundCurve},
        {"partner", true, kBindRefused, kUnboundCurve},
        {"m_Enabled", false, kBindRefused, kUnboundCurve},  // a native field of the behaviour, not the script's
    };
    for (const auto& c : cases)
    {
        // A new curve for each row, so that a refused bind cannot pass or fail on what the row
        // before left in it.
        BoundCurve bound;
        EXPECT_EQ(Bind(Field(c.field, c.pptr), bound), c.result) << c.field;
        EXPECT_EQ(bound.bindType, c.kind) << c.field;
        if (c.kind == kBindFloatField || c.kind == kBindBoolField || c.kind == kBindScriptObjectReference)
        {
            EXPECT_EQ(bound.targetPtr, FieldAddress(behaviour, c.field)) << c.field;
            EXPECT_EQ(bound.targetObject, behaviour) << c.field;
        }
    }

    BoundCurve speed;
    Bind(Field("speed"), speed);
    EXPECT_TRUE(SetBoundFloatValue(speed, 2.5f));
    // Reads the managed memory directly, which shows that the value reached the field and not just
    // the curve.
    EXPECT_EQ(*reinterpret_cast<float*>(FieldAddress(behaviour, "speed")), 2.5f);
}

TEST_F(AnimationBindingTest, BindingNeedsABehaviourOfTheScriptsClass)
{
    BoundCurve bound;
    GenericBinding withoutScript = Field("speed");
    // The attribute hash still matches a field of the behaviour; the missing script alone causes
    // the refusal.
    withoutScript.script = 0;
    EXPECT_EQ(Bind(withoutScript, bound), kBindRefused);
    GenericBinding notAScript = Field("speed");
    // This ID belongs to an existing object, but to a game object rather than a script.
    notAScript.script = go->GetInstanceID();
    EXPECT_EQ(Bind(notAScript, bound), kBindRefused);

    // A behaviour of a subclass serves its base class's script.
    GameObject* other = nullptr;
    MonoBehaviour* subclass = AddBehaviour("AnimatedFieldsSubclass", &other);
    BoundCurve inherited;
    // The binding still names the AnimatedFields script, although the only behaviour added to this
    // object is of the subclass.
    EXPECT_EQ(Bind(Field("speed"), inherited, other), kBindFloat);
    EXPECT_EQ(inherited.targetObject, subclass);
}

TEST_F(AnimationBindingTest, OneTablePerScriptClassUntilTheTablesAreCleared)
{
    GameObject* second = nullptr;
    MonoBehaviour* other = AddBehaviour("AnimatedFields", &second);
    GenericBindingCache& cache = GetGenericBindingCache();
    // The count is a running total that clearing does not lower, so the checks are relative to it:
    // one build for the first bind, none for the second, and one more after the clear.
    const int32_t before = cache.GetBuiltTableCount();
    BoundCurve first, again;
    EXPECT_EQ(Bind(Field("speed"), first), kBindFloat);
    EXPECT_EQ(cache.GetBuiltTableCount(), before + 1);
    EXPECT_EQ(Bind(Field("speed"), again, second), kBindFloat);
    EXPECT_EQ(cache.GetBuiltTableCount(), before + 1) << "the second behaviour reuses the table";
    // The table is shared but the address is not: the curve must point into the second behaviour's
    // own instance.
    EXPECT_EQ(again.targetPtr, FieldAddress(other, "speed"));

    cache.ClearScriptTables();
    EXPECT_EQ(Bind(Field("speed"), again, second), kBindFloat);
    EXPECT_EQ(cache.GetBuiltTableCount(), before + 2);
}

TEST_F(AnimationBindingTest, ObjectReferencesAreStoredAsWrappersOfTheFieldsClass)
{
    BoundCurve target;
    // Must succeed before going on, since the rest of the test writes through this curve.
    ASSERT_EQ(Bind(Field("target", true), target), kClassTransform);
    GameObject* aimed = CreateGameObjectWithComponents("Aimed", "Transform", nullptr);
    Transform& transform = aimed->GetTransform();

    EXPECT_TRUE(SetBoundInstanceID(target, transform.GetInstanceID()));
    // The field itself holds a pointer to the managed object, so its address is read as a pointer
    // to a pointer.
    ScriptingObject* stored = *reinterpret_cast<ScriptingObject**>(FieldAddress(behaviour, "target"));
    EXPECT_EQ(stored, GetOrCreateScriptingWrapper(&transform));
    EXPECT_EQ(GetBoundInstanceID(target), transform.GetInstanceID());
    // The return value tells whether the field changed. Storing the same ID again gives false,
    // just as a refused object does below.
    EXPECT_FALSE(SetBoundInstanceID(target, transform.GetInstanceID())) << "unchanged";

    // Another class's object is refused; 0 clears the field.
    EXPECT_FALSE(SetBoundInstanceID(target, aimed->GetInstanceID()));
    EXPECT_EQ(GetBoundInstanceID(target), transform.GetInstanceID());
    // Clearing counts as a change because the field still held the transform after the refusal.
    EXPECT_TRUE(SetBoundInstanceID(target, 0));
    EXPECT_EQ(GetBoundInstanceID(target), 0);
}

TEST_F(AnimationBindingTest, TheEnabledSwitchBindsThroughTheBehaviourBinding)
{
    GenericBindingCache& cache = GetGenericBindingCache();
    // Kept so that it can be put back at the end: the replacement is a local object, and the cache
    // must not go on pointing to it once the test returns.
    IAnimationBinding* registered = cache.GetCustomBinding(kMonoBehaviourPropertyBinding);
    MonoBehaviourPropertyBinding binding;
    cache.RegisterBinding(kClassMonoBehaviour, kMonoBehaviourPropertyBinding, &binding);

    GenericBinding enabled = Field("m_Enabled");
    // The custom type sends the bind to the registered binding. Without it the same name is looked
    // up among the script's fields and refused, as ScriptFieldsBindByKind shows.
    enabled.customType = kMonoBehaviourPropertyBinding;
    BoundCurve bound;
    EXPECT_EQ(Bind(enabled, bound), kBindBool);
    EXPECT_EQ(bound.targetObject, behaviour);
    // The switch binds as a bool but is read and written as a float, 1 for enabled and 0 for
    // disabled.
    EXPECT_EQ(GetBoundFloatValue(bound), 1.0f);
    SetBoundFloatValue(bound, 0.0f);
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_EQ(GetBoundFloatValue(bound), 0.0f);

    // The checks above are EXPECT and not ASSERT for a reason that matters here: a fatal one would
    // return early and skip this restore.
    cache.RegisterBinding(kClassMonoBehaviour, kMonoBehaviourPropertyBinding, registered);
}
