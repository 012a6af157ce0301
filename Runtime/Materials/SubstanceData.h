#pragma once
// The shared records behind procedural materials: the linked graph of one or
// more materials (SubstanceLinkedData) and a package's assembly data
// (SubstancePackageData). Both are reference-counted with atomic counts,
// since state copies holding them are released on the processing worker as
// well as on the main thread; everything else in them is main-thread data
// (the linker fills the linked data).
//
// SubstanceArchive is the package object: it holds one package data record.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/GameObject/NamedObject.h"

class SubstanceRefCounted
{
public:
    void Retain() { m_Count.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the record when the last reference goes.
    void Release();
    int32_t GetRefCount() const { return m_Count.load(std::memory_order_relaxed); }
    // Public for the memory manager's delete; records go through Release.
    virtual ~SubstanceRefCounted() = default;

private:
    std::atomic<int32_t> m_Count{1};
};

// The linked graph of the materials linked in one batch. Created holding the
// caller's reference. When the last reference goes, the processing system
// (when there is one) forgets it and releases its generator handle, and the
// graph bytes are freed unless the package's store owns them.
class SubstanceLinkedData : public SubstanceRefCounted
{
public:
    static SubstanceLinkedData* Create();
    ~SubstanceLinkedData() override;

    // Takes a copy of the bytes (32-byte aligned, Substance label), replacing
    // what the record held; false when out of memory.
    bool CopyData(const uint8_t* bytes, size_t size);
    // Points at bytes the package's store keeps.
    void UsePackageData(const uint8_t* bytes, size_t size);
    const uint8_t* GetData() const { return m_Data; }
    size_t GetDataSize() const { return m_DataSize; }
    bool IsPackageOwned() const { return m_PackageOwned; }

    // The generator's handle of the linked graph; null until linked.
    void* engineHandle = nullptr;
    // Raised once per linked material, lowered at its first integrated results.
    std::atomic<int32_t> generationCounter{0};
    int32_t activeBudgetLevel = 0;
    int32_t idleBudgetLevel = 4;

private:
    void FreeData();

    uint8_t* m_Data = nullptr;
    size_t m_DataSize = 0;
    bool m_PackageOwned = false;
};

// A package's assembly bytes, the prototypes pushed in the current link
// batch, and the store of linked graphs kept per prototype name (for
// materials whose own graph lives in the package).
class SubstancePackageData : public SubstanceRefCounted
{
public:
    static SubstancePackageData* Create();
    ~SubstancePackageData() override;

    bool HasLinkedData(const std::string& prototypeName) const;
    // Copies the bytes (32-byte aligned) under the name, replacing an earlier
    // graph; false for empty bytes or when out of memory.
    bool StoreLinkedData(const std::string& prototypeName, const uint8_t* bytes, size_t size);
    // The stored graph, null when none; size receives its length.
    const uint8_t* GetLinkedData(const std::string& prototypeName, size_t* size = nullptr) const;

    std::vector<uint8_t> assembly;
    bool pushed = false;
    std::set<std::string> pushedNames;

private:
    struct StoredGraph
    {
        uint8_t* bytes = nullptr;
        size_t size = 0;
    };
    std::map<std::string, StoredGraph> m_Store;
};

// Takes a reference on source (may be null) and releases what target held.
template<class T>
void AssignSubstanceReference(T*& target, T* source)
{
    if (source != nullptr)
        source->Retain();
    if (target != nullptr)
        target->Release();
    target = source;
}

// The package object: its graphs' assembly data. The class ID is one the
// class list leaves free; it is registered only with the procedural classes.
constexpr ClassID kClassSubstanceArchive = ClassID(187);

class SubstanceArchive : public NamedObject
{
    DECLARE_OBJECT_CLASS(SubstanceArchive, NamedObject, kClassSubstanceArchive)
public:
    SubstanceArchive(int32_t memoryLabel, int32_t creationMode);
    ~SubstanceArchive() override;

    // Never null: made with the object.
    SubstancePackageData* GetPackageData() const { return m_PackageData; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    SubstancePackageData* m_PackageData = nullptr;
};
