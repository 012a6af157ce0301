/*
 * Checks a renderer's material list with its subset indices, and the form in which a renderer is
 * written and read back. Tests that use MakeRenderer leave the clean-up to the fixture; the
 * transfer tests make their renderers with Produce and destroy them themselves. Write turns a
 * renderer into bytes, GenerateTypeTree describes their layout, and Read feeds both to one of
 * three readers. The tree must describe the same layout as the bytes, since two of the readers
 * find their way through the bytes by it.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Materials/Material.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Renderer/RendererTestSupport.h"
#include "tests/Serialize/SerializeFixtures.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
class RendererMaterialTest : public RendererTest
{
};

TEST_F(RendererMaterialTest, MaterialCountAndSubsetIndices)
{
    TestRenderer* renderer = MakeRenderer("R");
    UpdateQueuedRenderers(true);
    renderer->SetMaterialCount(1);
    renderer->SetSubsetIndex(0, 5);
    AABB bounds;
    // Asking for the transform info brings the bounds up to date and so clears any flag left by
    // the calls before. Without this the check after the repeated count would prove nothing.
    renderer->GetTransformInfo(bounds);
    ASSERT_FALSE(renderer->IsBoundsDirty());

    renderer->SetMaterialCount(1);
    EXPECT_FALSE(renderer->IsBoundsDirty()) << "the same count marks nothing dirty";

    renderer->SetMaterial(PPtr<Material>::FromInstanceID(1234), 0);
    renderer->SetMaterialCount(3);
    ASSERT_EQ(3, renderer->GetMaterialCount());
    EXPECT_EQ(3u, renderer->GetMaterialArray().capacity()) << "grown to exactly the count";
    EXPECT_EQ(1234, renderer->GetMaterial(0).GetInstanceID());
    EXPECT_TRUE(renderer->GetMaterial(1).IsNull() && renderer->GetMaterial(2).IsNull());
    // Entry 0 keeps the 5 set before the list grew, while each new entry starts with its own
    // position as subset index, so growing from 1 to 3 gives 5, 1, 2.
    EXPECT_EQ((std::vector<int32_t>{5, 1, 2}),
              (std::vector<int32_t>{renderer->GetSubsetIndex(0), renderer->GetSubsetIndex(1), renderer->GetSubsetIndex(2)}));
    EXPECT_TRUE(renderer->IsBoundsDirty());

    // A subset index out of range builds nothing new but still marks dirty.
    renderer->GetTransformInfo(bounds);
    renderer->SetSubsetIndex(7, 1);
    EXPECT_EQ(3u, renderer->GetSubsetIndices().size());
    EXPECT_TRUE(renderer->IsBoundsDirty());

    // "sharedMaterial" on three materials keeps three and replaces entry 0.
    renderer->SetSharedMaterial(PPtr<Material>::FromInstanceID(99));
    EXPECT_EQ(3, renderer->GetMaterialCount());
    EXPECT_EQ(99, renderer->GetSharedMaterial().GetInstanceID());
    // With a count of 0 there is no entry 0 to read, so the shared material is null; setting one
    // then makes the list one entry long.
    renderer->SetMaterialCount(0);
    EXPECT_TRUE(renderer->GetSharedMaterial().IsNull());
    renderer->SetSharedMaterial(PPtr<Material>::FromInstanceID(98));
    EXPECT_EQ(1, renderer->GetMaterialCount());
}

TEST_F(RendererMaterialTest, InstantiatedMaterialIsTheRenderersOwnCopyAndGrowsTheList)
{
    TestRenderer* renderer = MakeRenderer("R");
    Material* shared = Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    ASSERT_NE(nullptr, shared);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(shared), 0);
    Material* own = renderer->GetInstantiatedMaterial(0, true);
    ASSERT_NE(nullptr, own);
    EXPECT_NE(shared, own);
    // The copy takes the shared material's place in the slot, which is why the next request finds
    // it there and returns the same pointer instead of copying again.
    EXPECT_EQ(own, static_cast<Material*>(renderer->GetMaterial(0)));
    EXPECT_EQ(own, renderer->GetInstantiatedMaterial(0, true)) << "already the renderer's own";

    // Past the end: the copy of the default material, the list grown to it.
    Material* extra = renderer->GetInstantiatedMaterial(2, true);
    ASSERT_NE(nullptr, extra);
    // Asking for index 2 in a list of one gives a count of 3: index 1 is filled with null and only
    // index 2 gets a copy.
    EXPECT_EQ(3, renderer->GetMaterialCount());
    EXPECT_EQ(extra, static_cast<Material*>(renderer->GetMaterial(2)));
    EXPECT_TRUE(renderer->GetMaterial(1).IsNull());
    Object::DestroySingleObject(extra);
    // The default material was made for this test; nothing else frees it.
    Object::DestroySingleObject(Material::GetDefaultMaterial());
    Material::CleanupClass();
    Object::DestroySingleObject(own);
    Object::DestroySingleObject(shared);
}

// ---- Stored form ----

enum class ReadKind
{
    kBinary,
    kSwapped,
    kVersioned
};

// Makes a renderer that is used as plain data, without adding it to a game object. The fixture
// does not know it, so the caller has to destroy it.
TestRenderer* Produce()
{
    TestRenderer* object = static_cast<TestRenderer*>(
        Object::Produce(ClassID(kClassTestRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

// Runs the object's own transfer into memory blocks and joins them into one byte vector. The
// object is not const because writing can change it: a light probe usage of 2 is 0 in the object
// afterwards.
std::vector<uint8_t> Write(Object& object)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite write(0, writer);
    object.VirtualRedirectTransfer(write);
    EXPECT_TRUE(write.CompleteWriting());
    return CollectBlocks(writer);
}

// Reads the bytes into an existing object in one of three ways. The plain binary read ignores the
// tree, the swapped read needs it to find the values whose bytes are turned round, and the
// versioned read uses it as the description of the stored layout.
void Read(const std::vector<uint8_t>& bytes, Object& object, const TypeTree& tree, ReadKind kind)
{
    VectorCacheReader source(bytes, 7168);
    if (kind == ReadKind::kVersioned)
    {
        VersionedRead transfer;
        // The first InitRead takes the layout and returns the reader on which the second sets the
        // byte source, so both come before the transfer.
        transfer.InitRead(tree.Root(), 0, bytes.size(), 0, kMemSerialization).InitRead(source, 0, bytes.size());
        TransferObjectVersioned(object, transfer);
        return;
    }
    if (kind == ReadKind::kSwapped)
    {
        // Swapping works in place, so it is done on a copy and the caller's bytes stay usable for
        // the next kind. The returned size must equal the whole stream, or the tree did not
        // describe all of it.
        std::vector<uint8_t> swapped = bytes;
        EXPECT_EQ(bytes.size(), SwapStreamByTree(swapped, tree.Root(), 0));
        VectorCacheReader swappedSource(swapped, 7168);
        BinaryReadSwapped transfer(0, kMemSerialization);
        transfer.GetCachedReader().InitRead(swappedSource, 0, swapped.size());
        object.VirtualRedirectTransfer(transfer);
        EXPECT_EQ(swapped.size(), transfer.GetCachedReader().End());
        return;
    }
    BinaryRead transfer(0, kMemSerialization);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(transfer);
    // Ending exactly at the size shows that the read took as many bytes as the write produced; a
    // field missed or read twice would move the end.
    EXPECT_EQ(bytes.size(), transfer.GetCachedReader().End());
}

TEST_F(RendererMaterialTest, ARendererRoundTripsThroughEveryRead)
{
    TestRenderer* stored = Produce();
    stored->SetEnabled(false);
    stored->SetCastShadows(2);
    stored->SetReceiveShadows(false);
    stored->SetLightmapIndex(4);
    stored->SetLightmapIndexDynamic(0xFFFE);
    stored->SetLightmapTilingOffset(Vector4f(0.5f, 0.25f, 0.125f, 2.0f));
    stored->SetMaterialCount(2);
    stored->SetMaterial(PPtr<Material>::FromInstanceID(40), 1);
    stored->SetSubsetIndex(1, 9);
    // Usage 1 is the one non-zero value that survives writing; another would come back as 0.
    stored->SetLightProbeUsage(1);
    stored->SetReflectionProbeUsage(3);
    stored->SetSortingLayerID(77);
    stored->SetSortingOrder(-12);
    const std::vector<uint8_t> bytes = Write(*stored);
    TypeTree tree;
    GenerateTypeTree(*stored, tree, 0);

    for (ReadKind kind : {ReadKind::kBinary, ReadKind::kSwapped, ReadKind::kVersioned})
    {
        // A new object for each kind, so no value can be left over from the read before.
        TestRenderer* read = Produce();
        Read(bytes, *read, tree, kind);
        EXPECT_FALSE(read->GetEnabled()) << int(kind);
        EXPECT_EQ(2, read->GetCastShadows()) << int(kind);
        EXPECT_FALSE(read->GetReceiveShadows()) << int(kind);
        // Both lightmap indices share one 32-bit value, the dynamic one in the upper 16 bits and
        // the other in the lower: 0xFFFE and 4 give 0xFFFE0004.
        EXPECT_EQ(0xFFFE0004u, read->GetLightmapIndices()) << int(kind);
        EXPECT_EQ(0.125f, read->GetLightmapTilingOffset().z) << int(kind);
        EXPECT_EQ(40, read->GetMaterial(1).GetInstanceID()) << int(kind);
        EXPECT_EQ(9, read->GetSubsetIndex(1)) << int(kind);
        EXPECT_EQ(1, read->GetLightProbeUsage()) << int(kind);
        EXPECT_EQ(3, read->GetReflectionProbeUsage()) << int(kind);
        EXPECT_EQ(77, read->GetSortingLayerID()) << int(kind);
        EXPECT_EQ(-12, read->GetSortingOrder()) << int(kind);
        // Writing the object again and comparing the bytes also covers stored fields that have no
        // check of their own here.
        EXPECT_EQ(bytes, Write(*read)) << int(kind);
        Object::DestroySingleObject(read);
    }
    Object::DestroySingleObject(stored);
}

TEST_F(RendererMaterialTest, LightProbeUsageIsStoredAsASwitch)
{
    TestRenderer* renderer = Produce();
    renderer->SetLightProbeUsage(2);
    const std::vector<uint8_t> bytes = Write(*renderer);
    EXPECT_EQ(0, renderer->GetLightProbeUsage()) << "a usage other than 1 is written as off";
    TypeTree tree;
    GenerateTypeTree(*renderer, tree, 0);

    TestRenderer* read = Produce();
    // Set to 1 first, so that the 0 found after the read must come from the stored bytes and not
    // from the object's own start value.
    read->SetLightProbeUsage(1);
    Read(bytes, *read, tree, ReadKind::kVersioned);
    EXPECT_EQ(0, read->GetLightProbeUsage());
    Object::DestroySingleObject(read);
    Object::DestroySingleObject(renderer);
}

TEST_F(RendererMaterialTest, AMissingBatchRootDrawsWithTheIdentityTransform)
{
    TestRenderer* renderer = MakeRenderer("R");
    renderer->GetGameObject().GetTransform().SetPosition(Vector3f(3, 0, 0));
    renderer->SetMaterialCount(1);
    renderer->SetSubsetIndex(0, 0);
    // No transform has this ID, so the batch root is set but cannot be resolved.
    renderer->SetStaticBatchRoot(PPtr<Transform>::FromInstanceID(987654));
    ASSERT_NE(nullptr, Renderer::GetIdentityTransform());
    EXPECT_EQ(Renderer::GetIdentityTransform(), &renderer->GetEffectiveTransform());
    UpdateQueuedRenderers(true);
    // The game object stands at x = 3 and the local bounds are centred on the origin. A centre of
    // 0 shows that the scene got its bounds through the identity transform; the object's own
    // transform would give 3.
    EXPECT_FLOAT_EQ(0.0f, Scene().GetBounds()[renderer->GetSceneHandle()].GetCenter().x);
}
}
