#pragma once
// What every transfer context has: the transfer flags, a user-data pointer,
// the allocator of the blob being transferred and the version tests. Outside the versioned read, data is always of the
// current layout: IsCurrentVersion is true, the stored-version tests false.

#include <cstdint>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace kinovar
{
namespace memory
{
class Allocator;
}
}

class TransferBase
{
public:
    explicit TransferBase(uint32_t flags = 0) : m_Flags(flags), m_UserData(nullptr), m_Allocator(nullptr) {}

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    void AddFlags(uint32_t flags) { m_Flags |= flags; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    // Where the records of a blob (an animation constant) go while it is
    // read or laid out: a class sets its own before it transfers the blob.
    kinovar::memory::Allocator* GetAllocator() const { return m_Allocator; }
    void SetAllocator(kinovar::memory::Allocator* allocator) { m_Allocator = allocator; }

    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    bool IsCloningObject() const { return (m_Flags & kIsCloningObject) != 0; }
    bool IsThreadedSerialization() const { return (m_Flags & kThreadedSerialization) != 0; }

    void SetVersion(int) {}
    bool IsCurrentVersion() const { return true; }
    bool IsStoredVersion(int) const { return false; }
    bool IsStoredVersionAtMost(int) const { return false; }

protected:
    uint32_t m_Flags;
    void* m_UserData;
    kinovar::memory::Allocator* m_Allocator;
};
