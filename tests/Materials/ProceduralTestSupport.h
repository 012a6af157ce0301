#pragma once
// Shared pieces of the procedural material tests: the three classes
// registered, the textures' seam filled, and a processing system that
// records the calls it gets.

#include <string>
#include <vector>

#include "Runtime/Materials/ProceduralMaterial.h"
#include "Runtime/Materials/SubstanceSystem.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Materials/MaterialTestSupport.h"
#include "tests/Serialize/SerializeFixtures.h"
#include "tests/Serialize/SerializeTestUtilities.h"

class RecordingSubstanceSystem : public SubstanceSystem
{
public:
    void QueueSubstance(ProceduralMaterial& material, bool finish) override
    {
        calls.push_back(std::string(finish ? "Finish " : "Queue ") + material.GetName());
    }
    void AddToLinkList(ProceduralMaterial& material) override { calls.push_back("Link " + std::string(material.GetName())); }
    void AddAnimatedMaterial(ProceduralMaterial& material) override
    {
        calls.push_back("Animate " + std::string(material.GetName()));
    }
    void RemoveAnimatedMaterial(InstanceID) override { calls.push_back("StopAnimating"); }
    void UnregisterMaterial(void*, InstanceID) override { calls.push_back("Unregister"); }
    void UnregisterLinkedData(SubstanceLinkedData&) override { calls.push_back("UnregisterLinked"); }
    void ReleaseEngineHandle(void*) override { calls.push_back("ReleaseHandle"); }
    void WaitForAll() override { calls.push_back("Wait"); }
    int32_t GetLoadOperationCount() const override { return 7; }

    int Count(const std::string& call) const
    {
        int count = 0;
        for (const std::string& made : calls)
            count += made == call ? 1 : 0;
        return count;
    }

    std::vector<std::string> calls;
};

// The three reads of an object's written bytes (as ReadMaterial does).
template<class T>
void ReadProceduralObject(const std::vector<uint8_t>& bytes, T& object, MaterialRead kind)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    if (kind == MaterialRead::kBinary)
        EXPECT_EQ(ReadBytes<BinaryRead>(bytes, object), bytes.size());
    else if (kind == MaterialRead::kSwapped)
    {
        std::vector<uint8_t> swapped = bytes;
        EXPECT_EQ(SwapStreamByTree(swapped, tree.Root(), 0), bytes.size());
        ReadBytes<BinaryReadSwapped>(swapped, object);
    }
    else
    {
        VectorCacheReader source(bytes, 7168);
        VersionedRead transfer;
        transfer.InitRead(tree.Root(), 0, bytes.size(), 0, kMemSerialization).InitRead(source, 0, bytes.size());
        TransferObjectVersioned(object, transfer);
    }
}

template<class T>
struct ProceduralObjectDelete
{
    void operator()(T* object) const { Object::DestroySingleObject(object); }
};
template<class T>
using ProceduralPtr = std::unique_ptr<T, ProceduralObjectDelete<T>>;

class ProceduralTest : public MaterialTest
{
protected:
    ProceduralTest();
    ~ProceduralTest() override;

    // Produced, not awoken.
    template<class T>
    ProceduralPtr<T> Produce()
    {
        return ProceduralPtr<T>(static_cast<T*>(
            Object::Produce(T::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault)));
    }
    // A package and a texture (Format 1, RAW) awoken, and a material over
    // them named name, loading behaviour 1, not awoken.
    ProceduralPtr<ProceduralMaterial> MaterialWithOutput(const char* name);
    // The device log lines starting with the prefix.
    std::vector<std::string> Logged(const std::string& prefix) const;

    RecordingSubstanceSystem system;
    std::vector<ProceduralPtr<Object>> owned;
};
