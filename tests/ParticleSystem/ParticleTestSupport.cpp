/*
 * Builds particle systems for tests and moves objects to and from bytes. MakeObject records
 * parentless game objects in roots, and TearDown destroys those hierarchies and expects the update
 * list to be empty again, as SetUp required it to be. WriteObject yields native bytes, and
 * ReadObject sends them through one of three transfers, with the tree used for swapping and for
 * the versioned read.
 */
#include "tests/ParticleSystem/ParticleTestSupport.h"

#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Serialize/SerializeFixtures.h"
#include "tests/Serialize/SerializeTestUtilities.h"
#include "tests/Support/ObjectCleanup.h"

void ParticleSystemTest::SetUp()
{
    ResetParticleSeedCounterForTests();
    // ListedCount dereferences this list, so the fatal check has to come first.
    ASSERT_NE(nullptr, GetParticleSystemUpdateList());
    ASSERT_EQ(0u, ListedCount());
}

void ParticleSystemTest::TearDown()
{
    for (GameObject* go : roots)
        DestroyHierarchy(go);
    roots.clear();
    EXPECT_EQ(0u, ListedCount());
}

GameObject* ParticleSystemTest::MakeObject(const char* name, GameObject* parent, bool active)
{
    GameObject* go = CreateGameObjectWithFlags(name, active, 0, "Transform", nullptr);
    // A child is destroyed along with its parent's hierarchy. Listing it in roots as well would
    // destroy it twice.
    if (parent != nullptr)
        go->GetTransform().SetParent(&parent->GetTransform());
    else
        roots.push_back(go);
    return go;
}

ParticleSystem* ParticleSystemTest::MakeSystem(const char* name, GameObject* parent, bool active)
{
    GameObject* go = MakeObject(name, parent, active);
    return static_cast<ParticleSystem*>(AddComponent(*go, kClassParticleSystem));
}

size_t ParticleSystemTest::ListedCount()
{
    return GetParticleSystemUpdateList()->systems.size();
}

ParticleSystem* ProduceLooseSystem()
{
    ParticleSystem* system =
        static_cast<ParticleSystem*>(Object::Produce(kClassParticleSystem, 0, kMemBaseObject, kCreateObjectDefault));
    system->Reset();
    return system;
}

std::vector<uint8_t> WriteObject(Object& object)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite write(0, writer);
    object.VirtualRedirectTransfer(write);
    // Writing has to be completed before the blocks are collected from the writer.
    EXPECT_TRUE(write.CompleteWriting());
    return CollectBlocks(writer);
}

void ReadObject(const std::vector<uint8_t>& bytes, Object& object, const TypeTree& tree, ParticleReadKind kind)
{
    VectorCacheReader source(bytes, 7168);
    if (kind == ParticleReadKind::kVersioned)
    {
        VersionedRead transfer;
        transfer.InitRead(tree.Root(), 0, bytes.size(), 0, kMemSerialization).InitRead(source, 0, bytes.size());
        TransferObjectVersioned(object, transfer);
        return;
    }
    if (kind == ParticleReadKind::kSwapped)
    {
        // The swap works in place, so it gets a copy and the caller can reuse the same bytes for
        // another kind of read.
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
    // Ending exactly at the size shows that the read consumed the whole stream, neither stopping
    // early nor running on.
    EXPECT_EQ(bytes.size(), transfer.GetCachedReader().End());
}
