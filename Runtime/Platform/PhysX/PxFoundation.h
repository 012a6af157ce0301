#pragma once
// The foundation of the physics kit layer: the host's allocator and error
// callbacks, and the error level that decides which reports reach the host.
//
// Every object of the layer is allocated through the allocator callback
// (Bullet's own objects inside them use Bullet's allocator). Calls given
// bad arguments (non-finite poses, velocities, forces, masses, extents)
// change nothing and are reported as eINVALID_PARAMETER with this layer's
// file and line; calls made at the wrong time as eINVALID_OPERATION.

#include <cstddef>
#include <cstdint>

#define PX_PHYSICS_VERSION 0x03030100u

struct PxErrorCode
{
    enum Enum : int32_t
    {
        eNO_ERROR = 0,
        eDEBUG_INFO = 1,
        eDEBUG_WARNING = 2,
        eINVALID_PARAMETER = 4,
        eINVALID_OPERATION = 8,
        eOUT_OF_MEMORY = 16,
        eINTERNAL_ERROR = 32,
        eABORT = 64,
        ePERF_WARNING = 128,
        eMASK_ALL = -1,
    };
};

class PxAllocatorCallback
{
public:
    virtual ~PxAllocatorCallback() = default;
    // 16-byte aligned; never null for a size above 0.
    virtual void* allocate(size_t size, const char* typeName, const char* filename, int line) = 0;
    virtual void deallocate(void* ptr) = 0;
};

class PxErrorCallback
{
public:
    virtual ~PxErrorCallback() = default;
    virtual void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) = 0;
};

class PxFoundation
{
public:
    // Codes outside the mask are not reported (all are, initially).
    void setErrorLevel(PxErrorCode::Enum mask) { m_ErrorLevel = static_cast<int32_t>(mask); }
    PxErrorCode::Enum getErrorLevel() const { return static_cast<PxErrorCode::Enum>(m_ErrorLevel); }
    PxErrorCallback& getErrorCallback() const { return m_ErrorCallback; }
    PxAllocatorCallback& getAllocatorCallback() const { return m_Allocator; }
    // Only once every object made under this foundation was released.
    void release();

private:
    friend PxFoundation* PxCreateFoundation(uint32_t, PxAllocatorCallback&, PxErrorCallback&);
    PxFoundation(PxAllocatorCallback& allocator, PxErrorCallback& errorCallback)
        : m_Allocator(allocator), m_ErrorCallback(errorCallback), m_ErrorLevel(PxErrorCode::eMASK_ALL)
    {
    }

    PxAllocatorCallback& m_Allocator;
    PxErrorCallback& m_ErrorCallback;
    int32_t m_ErrorLevel;
};

// Null for another version, when a foundation exists already, or when the
// test switch below asks for a failure.
PxFoundation* PxCreateFoundation(uint32_t version, PxAllocatorCallback& allocator, PxErrorCallback& errorCallback);
// The foundation; only while one exists.
PxFoundation& PxGetFoundation();
bool PxFoundationExists();

// Test switch: the next PxCreateFoundation (or PxCreatePhysics) fails.
void PxFailNextFoundationForTesting(bool fail);
void PxFailNextPhysicsForTesting(bool fail);
