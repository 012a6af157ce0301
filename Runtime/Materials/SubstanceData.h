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
#include <cstdint>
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

class SubstanceLinkedData : public SubstanceRefCounted
{
public:
    // A record holding one reference, the caller's.
    static SubstanceLinkedData* Create();

    // The generator's handle of the linked graph; null until linked.
    void* engineHandle = nullptr;
    std::vector<uint8_t> linkedBytes;
};

class SubstancePackageData : public SubstanceRefCounted
{
public:
    static SubstancePackageData* Create();

    std::vector<uint8_t> assembly;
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
