/*
 * Checks how animation curves reach a renderer's material slots and shader properties, and a
 * script's enabled flag. A property path is first turned into a generic binding with a packed
 * 32-bit attribute; binding it to an object gives the final attribute, and values are then read
 * and written through the resulting curve. Property writes must land in the renderer's own sheet
 * and leave the shared material alone. Fakes for the animation and global illumination modules
 * record the calls they get. Both are installed through process-wide setters, so each test that
 * installs one has to have it removed again.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Materials/Material.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderer/RendererAnimationBinding.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/Crc32.h"
#include "tests/Renderer/RendererTestSupport.h"

namespace
{
// Keeps every registration in the order it arrives, so the test can check class, custom type and
// binding by index.
class FakeAnimation : public IAnimation
{
public:
    void RegisterAnimationBinding(int32_t classID, int32_t customType, IAnimationBinding* binding) override
    {
        registered.push_back({classID, customType, binding});
    }
    struct Entry
    {
        int32_t classID, customType;
        IAnimationBinding* binding;
    };
    std::vector<Entry> registered;
};

// Counts emission updates and reports success; the colour itself is ignored.
class FakeGI : public IEnlighten
{
public:
    bool SetEmissive(Object&, const float*) override
    {
        ++updates;
        return true;
    }
    int updates = 0;
};

class RendererAnimationBindingTest : public RendererTest
{
protected:
    // A test installs a FakeGI that lives on its own stack, so the pointer must be cleared before
    // another test could use it.
    void TearDown() override
    {
        SetIEnlighten(nullptr);
        RendererTest::TearDown();
    }
    // Takes a path through both steps: GenerateBinding packs it into generic, then BindCurve
    // writes the attribute for this renderer into the curve. The curve holds plain pointers, so
    // renderer and binding must outlive it. The const_cast is there because the curve stores a
    // non-const binding pointer.
    BoundCurve Bind(const IAnimationBinding& binding, Renderer& renderer, const char* path, bool isPPtr)
    {
        GenericBinding generic;
        EXPECT_TRUE(binding.GenerateBinding(path, isPPtr, generic)) << path;
        BoundCurve bound;
        bound.targetObject = &renderer;
        bound.customBinding = const_cast<IAnimationBinding*>(&binding);
        binding.BindCurve(renderer, generic, bound.attribute);
        return bound;
    }
    RendererAnimationBinding references;
    RendererMaterialAnimationBinding properties;
};

// The hash as it appears in an attribute: the low 28 bits, leaving the top four for the component
// and the kind of property.
uint32_t Crc28(const char* name)
{
    return ComputeCrc32(name, std::strlen(name)) & 0x0FFFFFFFu;
}

TEST_F(RendererAnimationBindingTest, PathsBindToTheirAttributes)
{
    GenericBinding out;
    EXPECT_TRUE(references.GenerateBinding("m_Materials.Array.data[2]", true, out));
    // For a material reference the attribute is simply the slot number from the path.
    EXPECT_EQ(2u, out.attribute);
    EXPECT_FALSE(references.GenerateBinding("m_Materials.Array.data[2]", false, out)) << "not as a float curve";
    EXPECT_FALSE(references.GenerateBinding("m_Materials.Array.data[-1]", true, out));
    EXPECT_FALSE(references.GenerateBinding("m_Other.Array.data[2]", true, out));

    // The top four bits tell the kinds apart. Bits 28 and 29 hold the component, 0 to 3 for r to a
    // or x to w; bit 30 marks a colour and bit 31 a plain float, while a vector sets neither. For
    // _Color.a that is 3 << 28 | 0x40000000 = 0x70000000 on top of the hash. More than one
    // component letter, or an unknown one, does not bind.
    struct Case
    {
        const char* path;
        bool binds;
        uint32_t attribute;
    } cases[] = {
        {"material._Color.a", true, Crc28("_Color") | 3u << 28 | 0x40000000u},
        {"material._MainTex_ST.z", true, Crc28("_MainTex_ST") | 2u << 28},
        {"material._Glossiness", true, Crc28("_Glossiness") | 0x80000000u},
        {"material._Color.rg", false, 0},
        {"material._Color.q", false, 0},
        {"other._Color.r", false, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding generic;
        EXPECT_EQ(c.binds, properties.GenerateBinding(c.path, false, generic)) << c.path;
        // The attribute is compared only for paths that bind; after a refusal its content does not
        // matter.
        if (c.binds)
        {
            EXPECT_EQ(c.attribute, generic.attribute) << c.path;
        }
    }
    EXPECT_FALSE(properties.GenerateBinding("material._Color.r", true, out)) << "object curves do not bind";

    // Binding swaps the hash for the interned name's ID and keeps the kind.
    TestRenderer* renderer = MakeRenderer("R");
    BoundCurve bound = Bind(properties, *renderer, "material._Color.a", false);
    EXPECT_EQ(uint32_t(InternShaderPropertyName("_Color")) & 0x0FFFFFFFu, bound.attribute & 0x0FFFFFFFu);
    EXPECT_EQ(3u << 28 | 0x40000000u, bound.attribute & 0xF0000000u);

    // A loaded clip's property that no shader, material or binding in this
    // process has named binds nothing (its ID would be no name's).
    GenericBinding unknown;
    // Crc28 hashes the name without interning it. Interning it here, or using the same name in
    // another test of the process, would make it known and spoil the check.
    unknown.attribute = Crc28("_NamedByNothingHere") | 0x80000000u;
    uint32_t attribute = 0;
    EXPECT_EQ(kBindRefused, properties.BindCurve(*renderer, unknown, attribute));
}

TEST_F(RendererAnimationBindingTest, MaterialReferencesOutsideTheListChangeNothing)
{
    TestRenderer* renderer = MakeRenderer("R");
    renderer->SetMaterialCount(2);
    // Slot 5 of a list of two still binds. It is the write that must be ignored and the read that
    // must give 0, with the list keeping its length.
    BoundCurve five = Bind(references, *renderer, "m_Materials.Array.data[5]", true);
    references.SetPPtrValue(five, 1234);
    EXPECT_EQ(2, renderer->GetMaterialCount());
    EXPECT_EQ(0, references.GetPPtrValue(five));
    BoundCurve one = Bind(references, *renderer, "m_Materials.Array.data[1]", true);
    // The number is just an ID to store and read back; no object has to exist behind it.
    references.SetPPtrValue(one, 1234);
    EXPECT_EQ(1234, references.GetPPtrValue(one));
}

TEST_F(RendererAnimationBindingTest, WritingGoesToTheRenderersOwnSheetOnly)
{
    TestRenderer* renderer = MakeRenderer("R");
    Material* material = Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);
    // The property names in this test are its own, so no material supplies a value and the first
    // read gives 0.
    BoundCurve glossiness = Bind(properties, *renderer, "material._TestOnlyGlossiness", false);
    EXPECT_EQ(0.0f, properties.GetFloatValue(glossiness)) << "no sheet, no material has it";
    properties.SetFloatValue(glossiness, 0.75f);
    EXPECT_EQ(0.75f, properties.GetFloatValue(glossiness));
    // The first write has created the sheet; before it the renderer had none to read from.
    ASSERT_NE(nullptr, renderer->GetCustomProperties());
    const int32_t name = InternShaderPropertyName("_TestOnlyGlossiness");
    EXPECT_GE(renderer->GetCustomProperties()->FindFloatIndex(name), 0);
    // The material is assigned to the renderer, so a write that went through to it would change
    // every other user of that material.
    EXPECT_FALSE(material->HasProperty(name)) << "the material is untouched";

    BoundCurve green = Bind(properties, *renderer, "material._TestOnlyTint.g", false);
    properties.SetFloatValue(green, 0.5f);
    EXPECT_EQ(0.5f, properties.GetFloatValue(green));
    Object::DestroySingleObject(material);
}

TEST_F(RendererAnimationBindingTest, OnlyTheBlueEmissionComponentReachesTheGIWithARealTimeLightmap)
{
    FakeGI gi;
    SetIEnlighten(&gi);
    TestRenderer* renderer = MakeRenderer("R");
    const char* paths[] = {"material._EmissionColor.r", "material._EmissionColor.g", "material._EmissionColor.a"};
    // Index 0 is a valid real-time lightmap, so a missing update for r, g and a is due to the
    // component and not to the lightmap.
    renderer->SetLightmapIndexDynamic(0);
    for (const char* path : paths)
        properties.SetFloatValue(Bind(properties, *renderer, path, false), 0.25f);
    EXPECT_EQ(0, gi.updates);
    BoundCurve blue = Bind(properties, *renderer, "material._EmissionColor.b", false);
    properties.SetFloatValue(blue, 0.5f);
    // With one component triggering the update, a clip that writes all four causes one GI update
    // per step instead of four.
    EXPECT_EQ(1, gi.updates);
    // 0xFFFE stands for no real-time lightmap, so the same blue write leaves the count at 1.
    renderer->SetLightmapIndexDynamic(0xFFFE);
    properties.SetFloatValue(blue, 0.5f);
    EXPECT_EQ(1, gi.updates) << "no real-time lightmap";
}

TEST_F(RendererAnimationBindingTest, BindingsRegisterWithTheAnimationModuleOnly)
{
    // Clears whatever was registered earlier in the process, so the calls below start from
    // nothing.
    UnregisterRendererAnimationBindings();
    RegisterRendererAnimationBindings();  // no module: nothing made
    FakeAnimation animation;
    SetIAnimation(&animation);
    RegisterRendererAnimationBindings();
    // Cleared before the ASSERT, which leaves the function when it fails and would otherwise keep
    // a pointer to the local fake installed.
    SetIAnimation(nullptr);
    ASSERT_EQ(2u, animation.registered.size());
    EXPECT_EQ(25, animation.registered[0].classID);
    EXPECT_EQ(21, animation.registered[0].customType);
    EXPECT_EQ(22, animation.registered[1].customType);
    EXPECT_NE(nullptr, dynamic_cast<RendererMaterialAnimationBinding*>(animation.registered[1].binding));
    // Comes last, since the checks above still use the registered bindings.
    UnregisterRendererAnimationBindings();
}
}

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

namespace
{
TEST(MonoBehaviourPropertyBinding, EnabledReadsOneOrZeroAndAnyValueAwayFromZeroEnables)
{
    MonoBehaviourPropertyBinding binding;
    GenericBinding generic;
    EXPECT_TRUE(binding.GenerateBinding("m_Enabled", false, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Enabled", true, generic)) << "not an object curve";
    EXPECT_FALSE(binding.GenerateBinding("m_Other", false, generic));

    Object* behaviour = Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, behaviour);
    BoundCurve bound;
    bound.targetObject = behaviour;
    uint32_t attribute = 1;
    // The binding reports a boolean target, although values are read and written as floats.
    EXPECT_EQ(kBindBool, binding.BindCurve(*behaviour, generic, attribute));
    MonoBehaviour& script = *static_cast<MonoBehaviour*>(behaviour);
    script.SetEnabled(true);
    EXPECT_EQ(1.0f, binding.GetFloatValue(bound));
    script.SetEnabled(false);
    EXPECT_EQ(0.0f, binding.GetFloatValue(bound));
    // The test goes by distance from zero with a small tolerance: 0.5 and -0.5 enable, while
    // 0.0005 counts as zero. Each write asks for the opposite of the current state, so a write
    // that did nothing would be caught.
    binding.SetFloatValue(bound, 0.5f);
    EXPECT_TRUE(script.GetEnabled());
    binding.SetFloatValue(bound, 0.0005f);
    EXPECT_FALSE(script.GetEnabled());
    binding.SetFloatValue(bound, -0.5f);
    EXPECT_TRUE(script.GetEnabled());
    Object::DestroySingleObject(behaviour);
}
}
