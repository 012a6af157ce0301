// Procedural materials: the stored form and its reading rules, input values
// (clamping, rounding, enumerations, the two constants that re-link), the
// "$time" animation, cloning, the state merge and the global reload.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Materials/ProceduralTestSupport.h"
#include "tests/Serialize/SerializeTestUtilities.h"
#include "tests/Support/LogCapture.h"

namespace
{
// What data of version 2 holds of the material: one size and the flags.
struct ProceduralVersionTwoLayout
{
    // Both the width and the height of the current material are expected to become this one
    // number.
    int32_t maximumSize = 10;
    // The first flag is what the reader turns into a loading behaviour. The second is there to
    // show that the cache mark does not survive a read.
    uint32_t flags = kSubstanceLegacyLoadAtStart | kSubstanceInputChangedSinceCache;
    std::string prototypeName;

    static const char* GetTypeString() { return "ProceduralMaterial"; }
    // The same method produces the type tree and the bytes, so the two agree on field order. The
    // names must match those the current material looks up.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(maximumSize, "m_MaximumSize");
        transfer.Transfer(flags, "m_Flags");
        transfer.Transfer(prototypeName, "m_PrototypeName");
    }
};

// Builds an input from its internal type number. In these tests 0 and 1 are floats with one and
// two components, and 4, 8 and 9 are integers with one, two and three.
SubstanceInput ProceduralNumberInput(const char* name, int32_t internalType, float minimum, float maximum,
                                     bool clamp)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.minimum = minimum;
    input.maximum = maximum;
    input.flags = clamp ? uint32_t(kSubstanceInputClamp) : 0u;
    return input;
}

// Components that are not given are 0, which matters where a test checks that extra components are
// ignored.
SubstanceValue ProceduralValue(float x, float y = 0, float z = 0, float w = 0)
{
    SubstanceValue value;
    value.scalar[0] = x;
    value.scalar[1] = y;
    value.scalar[2] = z;
    value.scalar[3] = w;
    return value;
}
}

TEST_F(ProceduralTest, StoredMaterialsReadBackThroughEveryReader)
{
    ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("Stored");
    material->SetSize(256, 128);
    // The last flag is set on purpose, to show below that it is not read back.
    material->SetFlags(kSubstanceAnimated | kSubstanceReadable | kSubstanceInputChangedSinceCache);
    material->SetLoadingBehavior(kSubstanceLoadCache);
    material->SetAnimationUpdateRate(30);
    SubstanceInput input = ProceduralNumberInput("$time", 0, 0, 10, false);
    // The hint is set so that its replacement by the must-apply flag can be seen after the read.
    input.flags |= kSubstanceInputHint;
    input.alteredTexturesUID = {3, 9};
    input.enumValues = {SubstanceEnumItem{2, "two"}};
    input.componentLabels = {"x"};
    input.value.scalar[0] = 1.5f;
    material->GetInputs().push_back(input);
    material->GetState().hash.u64[0] = 0x0102030405060708ull;

    const std::vector<uint8_t> bytes = WriteBytes(*material, "ProceduralMaterial");
    // Each reader gets a newly produced material, so no value can be left over from the reader
    // before it.
    for (MaterialRead kind : {MaterialRead::kBinary, MaterialRead::kSwapped, MaterialRead::kVersioned})
    {
        SCOPED_TRACE(int(kind));
        ProceduralPtr<ProceduralMaterial> read = Produce<ProceduralMaterial>();
        ReadProceduralObject(bytes, *read, kind);
        EXPECT_EQ(256, read->GetWidth());
        EXPECT_EQ(128, read->GetHeight());
        EXPECT_TRUE(read->GetGenerateMipmaps());
        // Read flags regenerate everything; the cache mark is never stored.
        EXPECT_EQ(kSubstanceAnimated | kSubstanceReadable | kSubstanceRegenerateAll, read->GetFlags());
        EXPECT_EQ(kSubstanceLoadCache, read->GetLoadingBehavior());
        EXPECT_EQ(30, read->GetAnimationUpdateRate());
        // The references must resolve to the very same live objects, for the package here and for
        // the texture below.
        EXPECT_EQ(material->GetSubstancePackage(), read->GetSubstancePackage());
        ASSERT_EQ(1u, read->GetTextures().size());
        EXPECT_EQ(material->GetTextures()[0], read->GetTextures()[0]);
        ASSERT_EQ(1u, read->GetInputs().size());
        const SubstanceInput& readInput = read->GetInputs()[0];
        EXPECT_EQ(1.5f, readInput.value.scalar[0]);
        EXPECT_EQ((std::set<uint32_t>{3, 9}), readInput.alteredTexturesUID);
        ASSERT_EQ(1u, readInput.enumValues.size());
        EXPECT_EQ("two", readInput.enumValues[0].text);
        // Loaded inputs are applied at the first generation, without a hint.
        EXPECT_EQ(kSubstanceInputMustApply, readInput.flags);
        EXPECT_EQ(material->GetState().hash, read->GetState().hash);
    }
}

TEST_F(ProceduralTest, VersionTwoDataTakesOneSizeAndTheLoadingBehaviourFromItsFlags)
{
    ProceduralVersionTwoLayout layout;
    TypeTree stored;
    // The tree comes from the old layout, not from the material, so the versioned read sees
    // version 2 with its single size field.
    GenerateTypeTree(layout, "ProceduralMaterial", stored, 0);
    const std::vector<uint8_t> bytes = WriteBytes(layout, "ProceduralMaterial");

    ProceduralPtr<ProceduralMaterial> material = Produce<ProceduralMaterial>();
    material->SetName("Old");
    // A behaviour other than the expected one is set first, so the result below can only come from
    // the stored flags.
    material->SetLoadingBehavior(kSubstanceLoadCache);
    ReadVersioned(bytes, stored, *material, "ProceduralMaterial");
    EXPECT_EQ(10, material->GetWidth());
    EXPECT_EQ(10, material->GetHeight());
    EXPECT_EQ(kSubstanceLoadGenerate, material->GetLoadingBehavior());
    // Neither the legacy flag nor the cache mark stays in the flags; what is left is the request
    // to regenerate everything.
    EXPECT_EQ(kSubstanceRegenerateAll, material->GetFlags());
    // The layout was given no prototype name, and the material answers with its own name.
    EXPECT_EQ("Old", material->GetPrototypeName());

    layout.flags = 0;
    // Only a value changed, not the layout, so the tree generated above still describes these
    // bytes.
    const std::vector<uint8_t> cleared = WriteBytes(layout, "ProceduralMaterial");
    ReadVersioned(cleared, stored, *material, "ProceduralMaterial");
    // With the legacy flag absent the behaviour becomes do nothing, replacing the generate left by
    // the read before.
    EXPECT_EQ(kSubstanceLoadDoNothing, material->GetLoadingBehavior());
}

TEST_F(ProceduralTest, InputValuesAreClampedRoundedOrChosenByTheirKind)
{
    // The allowed values are 2, 5 and 9. The gaps between them let the cases try a number that is
    // not an item.
    SubstanceInput enumeration = ProceduralNumberInput("choice", 4, 0, 0, false);
    enumeration.type = kSubstanceInputTypeEnum;
    enumeration.enumValues = {SubstanceEnumItem{2, "a"}, SubstanceEnumItem{5, "b"}, SubstanceEnumItem{9, "c"}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        SubstanceInput input;
        SubstanceValue given;
        float expected[4];
    };
    // Clamped inputs are cut to their range: 4.6 becomes 4 and -0.6 becomes 0. Unclamped integers
    // round halves upwards, so 2.5 gives 3 but -2.5 gives -2. An unclamped float keeps 1.5 even
    // though its maximum is 1. For the enumeration, 7 is not an item and falls back to the first,
    // 2, while 9.9 is accepted and kept as given.
    const Case cases[] = {
        {ProceduralNumberInput("clampedInt", 4, 0, 4, true), ProceduralValue(4.6f), {4, 0, 0, 0}},
        {ProceduralNumberInput("clampedInt", 4, 0, 4, true), ProceduralValue(-0.6f), {0, 0, 0, 0}},
        {ProceduralNumberInput("clampedFloat", 0, 0, 1, true), ProceduralValue(1.5f), {1, 0, 0, 0}},
        {ProceduralNumberInput("clampedFloat2", 1, 0, 1, true), ProceduralValue(-2, 0.5f, 7), {0, 0.5f, 0, 0}},
        {ProceduralNumberInput("int", 4, 0, 0, false), ProceduralValue(2.5f), {3, 0, 0, 0}},
        {ProceduralNumberInput("int3", 9, 0, 0, false), ProceduralValue(1.4f, 1.6f, -2.5f, 8), {1, 2, -2, 0}},
        {ProceduralNumberInput("float", 0, 0, 1, false), ProceduralValue(1.5f), {1.5f, 0, 0, 0}},
        // No rounding for what is not a number: the bound, or 0.
        {ProceduralNumberInput("clampedIntNaN", 4, 1, 4, true), ProceduralValue(nan), {1, 0, 0, 0}},
        {enumeration, ProceduralValue(7), {2, 0, 0, 0}},
        {enumeration, ProceduralValue(9.9f), {9.9f, 0, 0, 0}},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.input.name + " " + std::to_string(testCase.given.scalar[0]));
        ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("Inputs");
        // The reference points into the vector, so no other input may be added while it is in use.
        SubstanceInput& input = material->GetInputs().emplace_back(testCase.input);
        // No case expects -100, so a component that was written can be told from one left alone,
        // and the new value always counts as a change.
        input.value = ProceduralValue(-100, -100, -100, -100);
        material->SetInputValue(input, testCase.given);
        const int32_t components = GetSubstanceComponentCount(input.internalType);
        for (int32_t i = 0; i < components; ++i)
            EXPECT_EQ(testCase.expected[i], input.value.scalar[i]) << i;
        // Components beyond the type's count must not be touched, even when the given value has
        // numbers for them.
        for (int32_t i = components; i < 4; ++i)
            EXPECT_EQ(-100, input.value.scalar[i]) << "component " << i << " is not the type's";
        EXPECT_EQ(kSubstanceInputModified, input.flags & kSubstanceInputModified);
    }
}

TEST_F(ProceduralTest, AChangedValueMarksTheInputAndTheCacheOnlyWhenTheValueDiffers)
{
    // The same steps run under both behaviours, because only the caching one has a cache that a
    // new value can make out of date.
    for (int32_t behavior : {kSubstanceLoadGenerate, kSubstanceLoadCache})
    {
        SCOPED_TRACE(behavior);
        ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("Changed");
        material->SetLoadingBehavior(behavior);
        SubstanceInput& input = material->GetInputs().emplace_back(ProceduralNumberInput("float", 0, 0, 1, false));
        input.value = ProceduralValue(0.5f);
        // The first component equals the stored 0.5, and the 3 lies in a component that a type 0
        // input does not have, so this counts as no change.
        material->SetInputValue(input, ProceduralValue(0.5f, 3));
        EXPECT_EQ(0u, input.flags & kSubstanceInputModified) << "the second component is not the type's";
        EXPECT_EQ(0u, material->GetFlags() & kSubstanceInputChangedSinceCache);
        material->SetInputValue(input, ProceduralValue(0.25f));
        EXPECT_EQ(kSubstanceInputModified, input.flags & kSubstanceInputModified);
        // The input is marked under either behaviour, but the material's cache mark is set only
        // when it loads from a cache.
        EXPECT_EQ(behavior == kSubstanceLoadCache ? kSubstanceInputChangedSinceCache : 0u,
                  material->GetFlags() & kSubstanceInputChangedSinceCache);
    }
}

TEST_F(ProceduralTest, InputsWithoutComponentsOrEnumerationItemsStoreNothing)
{
    ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("Nothing");
    // These internal types have no number components, so there is nothing to compare or to store.
    // The -1 covers a number outside the known types.
    for (int32_t internalType : {5, 6, 7, 11, -1})
    {
        // Adding an input may move the vector's storage, so each round takes a new reference and
        // drops the old one.
        SubstanceInput& input = material->GetInputs().emplace_back(ProceduralNumberInput("x", internalType, 0, 1, true));
        material->SetInputValue(input, ProceduralValue(0.5f));
        EXPECT_EQ(0, input.value.scalar[0]) << internalType;
        EXPECT_EQ(0u, input.flags & kSubstanceInputModified) << internalType;
    }
    SubstanceInput& emptyEnumeration = material->GetInputs().emplace_back(ProceduralNumberInput("e", 4, 0, 9, false));
    // Type 4 normally has one component, but an enumeration without items has no value to accept
    // or to fall back on, so the 3 is dropped.
    emptyEnumeration.type = kSubstanceInputTypeEnum;
    material->SetInputValue(emptyEnumeration, ProceduralValue(3));
    EXPECT_EQ(0, emptyEnumeration.value.scalar[0]);
    EXPECT_EQ(0u, emptyEnumeration.flags & kSubstanceInputModified);
}

TEST_F(ProceduralTest, TheOutputSizeOfAGraphWithFixedConstantsReLinksItAndIsOrdinaryOnAClone)
{
    ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("Fixed");
    material->GetInputs().push_back(ProceduralNumberInput("$outputsize", 8, 0, 12, true));
    // The flag says that the output size was linked in as a constant, which is why a new size
    // cannot simply be stored and needs a new link.
    material->SetFlags(kSubstanceConstantOutputSize);
    material->AwakeFromLoad(kDidLoadFromDisk);
    SubstanceLinkedData* linked = SubstanceLinkedData::Create();
    material->GetState().SetLinkedData(linked);
    // Create returned one reference and SetLinkedData added another. Releasing the test's own
    // leaves the state as the only holder, as the next check confirms.
    linked->Release();
    ASSERT_EQ(1, linked->GetRefCount());
    // Drops the calls made while the material awoke, so the list below holds only what the size
    // change causes.
    system.calls.clear();

    const float size[4] = {9, 9, 0, 0};
    // The state gives up its linked data in this call. It held the last reference, so linked is
    // not used again below.
    material->SetInputByName("$outputsize", size);
    EXPECT_EQ(0u, material->GetFlags() & kSubstanceConstantOutputSize);
    EXPECT_EQ(nullptr, material->GetState().linkedData);
    // The package data stays, since the new link is made from it.
    EXPECT_NE(nullptr, material->GetState().packageData);
    // The order matters: the material is unregistered and its old linked data let go before the
    // graph is linked again.
    EXPECT_EQ((std::vector<std::string>{"Unregister", "UnregisterLinked", "Link Fixed"}), system.calls);

    // A clone never fixes the constants: the same input is only a value.
    material->SetFlags(material->GetFlags() | kSubstanceConstantOutputSize);
    ProceduralPtr<ProceduralMaterial> clone(material->Clone());
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(0u, clone->GetFlags() & kSubstanceConstantOutputSize);
    system.calls.clear();
    const float other[4] = {10, 10, 0, 0};
    clone->SetInputByName("$outputsize", other);
    // With the constant flag gone, the clone stores the size without unregistering or linking
    // anything.
    EXPECT_TRUE(system.calls.empty());
    EXPECT_EQ(10, clone->GetInputs()[0].value.scalar[0]);
}

TEST_F(ProceduralTest, TheTimeInputFollowsTheUpdateRate)
{
    ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("Animated");
    material->GetInputs().push_back(ProceduralNumberInput("$time", 0, 0, 0, false));
    material->AwakeFromLoad(kDidLoadFromDisk);
    // This reference follows the stored value through the whole test, so no input may be added
    // after it is taken.
    const float& time = material->GetInputs()[0].value.scalar[0];
    system.calls.clear();

    // At the default update rate 0.03 is still too soon after 0, so neither the value nor the
    // queue changes.
    material->AnimateTimeInput(0.03f);
    EXPECT_EQ(0, time);
    EXPECT_TRUE(system.calls.empty());
    // The interval counts from the last accepted time, 0, not from the refused 0.03. Measured from
    // that, the step would be only 0.02 and would be refused as well.
    material->AnimateTimeInput(0.05f);
    EXPECT_EQ(0.05f, time);
    EXPECT_EQ(1, system.Count("Queue Animated"));
    // Earlier than the last update: always taken.
    material->AnimateTimeInput(0.01f);
    EXPECT_EQ(0.01f, time);
    // Infinity and NaN are ignored. Either of them, once stored, would spoil the comparison with
    // later times.
    material->AnimateTimeInput(std::numeric_limits<float>::infinity());
    material->AnimateTimeInput(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(0.01f, time);

    // A rate of 0 stops the animation in both directions: the later 5 is refused, and so is the
    // earlier 0, which would otherwise be taken at once.
    material->SetAnimationUpdateRate(0);
    material->AnimateTimeInput(5.0f);
    material->AnimateTimeInput(0.0f);
    EXPECT_EQ(0.01f, time);
}

TEST_F(ProceduralTest, LoadingQueuesAGenerationUnlessOnRequestOrBroken)
{
    struct Case
    {
        int32_t behavior;
        bool withPackage;
        std::vector<std::string> calls;
        int32_t pending;
    };
    // The two behaviours that generate queue one generation. The two that do nothing on load still
    // join the animation, as the animated flag does not depend on the behaviour.
    const Case cases[] = {
        {kSubstanceLoadGenerate, true, {"Queue Load", "Animate Load"}, 1},
        {kSubstanceLoadCache, true, {"Queue Load", "Animate Load"}, 1},
        {kSubstanceLoadDoNothing, true, {"Animate Load"}, 0},
        {kSubstanceLoadDoNothingAndCache, true, {"Animate Load"}, 0},
        // Without its package the material is broken and never queued.
        {kSubstanceLoadGenerate, false, {"Animate Load"}, 0},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.behavior);
        system.calls.clear();
        ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("Load");
        material->SetLoadingBehavior(testCase.behavior);
        // The animated flag is set in each case, which is why each expected list contains the
        // Animate call, even for the broken material.
        material->SetFlags(kSubstanceAnimated);
        if (!testCase.withPackage)
            material->SetSubstancePackage(nullptr);
        material->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(testCase.calls, system.calls);
        // The pending count has to match the queue calls, so a material that was not queued does
        // not wait for a result.
        EXPECT_EQ(testCase.pending, material->GetPendingGenerationCount());
        EXPECT_EQ(!testCase.withPackage, material->IsBroken());
        EXPECT_EQ(material->GetInstanceID(), material->GetState().materialInstanceID);
        EXPECT_EQ(7, material->GetLoadCounterAtCreation());
        system.calls.clear();
        // Destroying the material here, inside the loop, lets the test see the call that ends its
        // animation. It is expected in each case, also for a material that was never queued.
        material.reset();
        EXPECT_EQ((std::vector<std::string>{"StopAnimating"}), system.calls);
    }
}

TEST_F(ProceduralTest, AFrozenMaterialRefusesToCloneAndAnUnfrozenCloneSharesTexturesAndInputs)
{
    ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("M");
    material->GetInputs().push_back(ProceduralNumberInput("$time", 0, 0, 0, false));
    material->GetInputs()[0].value.scalar[0] = 0.5f;
    // Frozen is the state in which the source data needed for a clone has been released.
    material->SetFlags(kSubstanceFrozen);
    material->AwakeFromLoad(kDidLoadFromDisk);
    {
        // The log is captured in its own block, so the capture ends before the clone that is
        // allowed to succeed.
        LogCapture log;
        std::vector<Object*> before;
        // The number of live procedural materials is taken before and after, which proves that a
        // refused Clone leaves no half-made object behind.
        Object::FindAllDerivedObjects(ProceduralMaterial::GetClassIDStatic(), before, false);
        EXPECT_EQ(nullptr, material->Clone());
        std::vector<Object*> after;
        Object::FindAllDerivedObjects(ProceduralMaterial::GetClassIDStatic(), after, false);
        EXPECT_EQ(before.size(), after.size());
        EXPECT_TRUE(log.Contains("ProceduralMaterial M has been frozen with FreezeAndReleaseSourceData() and Clone() "
                                 "cannot be used anymore."));
    }

    // SetFlags replaces the whole set, so this also lifts the frozen flag and allows the next
    // Clone.
    material->SetFlags(kSubstanceConstantOutputSize | kSubstanceReadable);
    // The source gets a hash that is not zero, otherwise the empty hash of the clone would prove
    // nothing.
    material->GetState().hash.u64[1] = 5;
    ProceduralPtr<ProceduralMaterial> clone(material->Clone());
    ASSERT_NE(nullptr, clone);
    // The lists hold pointers, so equal lists mean that both materials use the same texture
    // objects until the clone is regenerated.
    EXPECT_EQ(material->GetTextures(), clone->GetTextures());
    ASSERT_EQ(1u, clone->GetInputs().size());
    EXPECT_EQ(0.5f, clone->GetInputs()[0].value.scalar[0]);
    // The readable flag is inherited and the constant size flag is dropped. The two new flags say
    // that the clone has a linked graph of its own and still has to create its textures.
    EXPECT_EQ(kSubstanceReadable | kSubstanceOwnLinkedGraph | kSubstanceCreateTextures, clone->GetFlags());
    EXPECT_EQ(Hash128(), clone->GetState().hash);
    // The package data is shared by pointer and not duplicated.
    EXPECT_EQ(material->GetState().packageData, clone->GetState().packageData);
    EXPECT_EQ(1u, clone->GetState().outputs.size());
}

TEST_F(ProceduralTest, RendererInstantiationOfAProceduralMaterialIsItsClone)
{
    ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("Shared");
    material->AwakeFromLoad(kDidLoadFromDisk);
    ProceduralPtr<Material> owner(Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject));
    // The call goes through the base class with a plain material as owner, the way a renderer
    // would ask, and must still yield the derived kind.
    ProceduralPtr<Material> copy(Material::GetInstantiatedMaterial(material.get(), *owner, true));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(ProceduralMaterial::GetClassIDStatic(), copy->GetClassID());
    EXPECT_STREQ("Shared (Instance)", copy->GetName());
    // The instance starts with the prototype's textures, as a direct Clone does.
    EXPECT_EQ(material->GetTextures(), static_cast<ProceduralMaterial&>(*copy).GetTextures());
}

TEST_F(ProceduralTest, RegenerationMakesTheCloneItsOwnTexturesReplacingThePrototypes)
{
    ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("Source");
    material->AwakeFromLoad(kDidLoadFromDisk);
    ProceduralPtr<ProceduralMaterial> clone(material->Clone());
    // Clone and source still share this texture, so it is remembered for comparison with the one
    // that replaces it.
    ProceduralTexture* prototype = material->GetTextures()[0];
    system.calls.clear();
    // Textures are made at the first regeneration and not in Clone, so a clone that is never
    // changed costs no texture of its own.
    clone->RequestRegeneration();
    ProceduralTexture* own = clone->GetTextures()[0];
    ASSERT_NE(nullptr, own);
    EXPECT_NE(prototype, own);
    EXPECT_EQ(clone->GetInstanceID(), own->GetSubstanceMaterialID());
    // The new texture remembers the prototype's texture ID, which tells a rebind what it is
    // replacing.
    EXPECT_EQ(prototype->GetTextureID(), own->GetSourceTextureID());
    // The output record must follow the new texture. With the old ID, a generated result would go
    // to the prototype's texture.
    EXPECT_EQ(own->GetInstanceID(), clone->GetState().outputs[0].textureID);
    EXPECT_EQ(kSubstanceOutputRebind, own->GetOutput().flags & kSubstanceOutputRebind);
    // The request flag is used up, so the next regeneration does not create the textures again.
    EXPECT_EQ(0u, clone->GetFlags() & kSubstanceCreateTextures);
    // Only the number of calls is compared here: exactly one is expected.
    EXPECT_EQ((std::vector<std::string>{"Link Source (Instance)"}).size(), system.calls.size());
    // The test has no holder for this texture, so it goes into the fixture's owned list.
    owned.emplace_back(own);
}

TEST_F(ProceduralTest, AGeneratedStateKeepsValuesSetMeanwhileAndCopiesCountTheirReferences)
{
    ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("Merge");
    material->GetInputs().push_back(ProceduralNumberInput("float", 0, 0, 1, false));
    material->AwakeFromLoad(kDidLoadFromDisk);
    // The test keeps the reference from Create as well as the one the state takes, which makes two
    // for the linked data, and likewise for the image.
    SubstanceLinkedData* linked = SubstanceLinkedData::Create();
    material->GetState().SetLinkedData(linked);
    SubstanceImageData* image = SubstanceImageData::Create();
    material->GetState().SetInputImage(3, image);

    // The state is allocated with the memory label that TAVIX_DELETE names again below; the two
    // must match.
    ProceduralMaterialState* copy = TAVIX_NEW(ProceduralMaterialState, kMemSubstance)();
    material->PrepareState(*copy);
    // Preparing the copy adds one reference to each shared object: the test's, the material's and
    // the copy's make three.
    EXPECT_EQ(3, linked->GetRefCount());
    EXPECT_EQ(3, image->GetRefCount());
    EXPECT_TRUE(copy->outputs[0].hasContent);

    // The worker's result, while the main thread set another value.
    copy->flags |= kSubstanceOutputsCached;
    copy->outputs[0].type = 4;
    copy->inputs[0].value.scalar[0] = 0.1f;
    const float meanwhile[4] = {0.75f, 0, 0, 0};
    // This happens after the copy was taken, so the material's 0.75 is newer than the 0.1 in the
    // copy.
    material->SetInputByName("float", meanwhile);
    // The merge takes the output data and the cached flag from the copy but leaves input values
    // alone, so a slow generation cannot undo what was set meanwhile.
    material->ApplyGeneratedState(*copy);
    TAVIX_DELETE(copy, kMemSubstance);
    EXPECT_EQ(0.75f, material->GetInputs()[0].value.scalar[0]);
    EXPECT_EQ(kSubstanceOutputsCached, material->GetFlags() & kSubstanceOutputsCached);
    ProceduralTexture* texture = material->GetTextures()[0];
    EXPECT_EQ(4, texture->GetOutput().type);
    // Applying the state brings no pixels, so the texture still counts as showing its placeholder
    // although its type is already the new one.
    EXPECT_EQ(kProceduralUploadPlaceholder, texture->GetOutput().uploadState);
    // Deleting the copy has returned its references, so the counts are back from three to two.
    EXPECT_EQ(2, linked->GetRefCount());
    EXPECT_EQ(2, image->GetRefCount());
    // The test gives up its references first, so destroying the material below releases the last
    // ones.
    linked->Release();
    image->Release();
    material.reset();
}

TEST_F(ProceduralTest, AlphaSourcesTakeTheIdentifierOfTheFirstOutputOfTheirType)
{
    ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("Alpha");
    std::vector<SubstanceTextureOutput>& outputs = material->GetState().outputs;
    outputs.resize(3);
    outputs[0].type = 2;
    // The source is named by output type. Outputs 1 and 2 both have type 5, so the test shows
    // which of them is chosen.
    outputs[0].alphaSource = 5;
    outputs[0].alphaSourceUID = 0x77;
    outputs[1].type = 5;
    outputs[1].substanceTextureUID = uint64_t(0x42) << 32;
    outputs[2].type = 5;
    outputs[2].substanceTextureUID = uint64_t(0x43) << 32;
    material->ResolveAlphaSources();
    // The upper 32 bits come from output 1, the first match, and the lower 32 bits keep the 0x77
    // that was there before.
    EXPECT_EQ((uint64_t(0x42) << 32) | 0x77, outputs[0].alphaSourceUID);
}

TEST_F(ProceduralTest, AGlobalReloadUnloadsShownOutputsAndRequestsRegenerationOfEachMaterial)
{
    ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("Reload");
    material->GetInputs().push_back(ProceduralNumberInput("float", 0, 0, 1, false));
    material->AwakeFromLoad(kDidLoadFromDisk);
    ProceduralTexture* texture = material->GetTextures()[0];
    // One level of 8 x 8 pixels at four bytes each, 256 bytes, fits the mip count of 1 in the
    // record.
    std::vector<uint8_t> pixels(8 * 8 * 4, 0x33);
    SubstanceGeneratedTexture record;
    record.pixels = pixels.data();
    record.width = 8;
    record.height = 8;
    record.mipCount = 1;
    texture->UploadGeneratedData(record);
    // Clears the flag left from loading, so that the must-apply flag found at the end can only
    // come from the reload.
    material->GetInputs()[0].flags = 0;
    system.calls.clear();
    // Empties the device log, so the DeleteTexture calls counted below belong to the reload.
    device.ClearLog();

    Texture::ReloadAll(true, true, false);
    // A width of 0 and no uploaded format mean that the generated content is gone, while the
    // texture object itself lives on.
    EXPECT_EQ(0, texture->GetDataWidth());
    EXPECT_EQ(kProceduralNoFormat, texture->GetUploadedFormat());
    EXPECT_EQ(1u, Logged(FormatString("DeleteTexture(%d)", texture->GetTextureID())).size());
    // Generation is waited for on both sides of the request: work in progress ends before the
    // outputs are unloaded, and the new generation ends before the reload returns.
    EXPECT_EQ((std::vector<std::string>{"Wait", "Queue Reload", "Wait"}), system.calls);
    EXPECT_EQ(kSubstanceReloaded | kSubstanceRegenerateAll,
              material->GetFlags() & (kSubstanceReloaded | kSubstanceRegenerateAll));
    // The input has to be applied again, because the regenerated graph must not rely on values it
    // was given earlier.
    EXPECT_EQ(kSubstanceInputMustApply, material->GetInputs()[0].flags);

    // A placeholder still showing: the material waits for its first output.
    system.calls.clear();
    texture->UploadPlaceholder();
    ReloadAllProceduralMaterials(true, true);
    // Both waits still happen, but no generation is queued between them.
    EXPECT_EQ((std::vector<std::string>{"Wait", "Wait"}), system.calls);
}
