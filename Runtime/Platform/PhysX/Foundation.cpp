/*
 * Holds the single foundation and routes the layer's memory and error messages through the
 * callbacks it was created with. It must exist before the layer allocates, and must outlive what
 * was allocated, since freeing goes through it too. Error reports are dropped quietly when there
 * is none.
 */
#include <atomic>
#include <cstdio>

#include "Runtime/Platform/PhysX/LayerInternal.h"

namespace
{
PxFoundation* s_Foundation = nullptr;
bool s_FailNextFoundation = false;
bool s_FailNextPhysics = false;
std::atomic<uint32_t> s_ReportedOnce{0};
}

PxFoundation* PxCreateFoundation(uint32_t version, PxAllocatorCallback& allocator, PxErrorCallback& errorCallback)
{
    if (version != PX_PHYSICS_VERSION)
    {
        errorCallback.reportError(PxErrorCode::eINVALID_PARAMETER, "PxCreateFoundation: version mismatch",
                                  __FILE_NAME__, __LINE__);
        return nullptr;
    }
    if (s_FailNextFoundation)
    {
        // The forced failure works once, then creation proceeds normally.
        s_FailNextFoundation = false;
        return nullptr;
    }
    if (s_Foundation != nullptr)
    {
        errorCallback.reportError(PxErrorCode::eINVALID_OPERATION,
                                  "PxCreateFoundation: a foundation exists already", __FILE_NAME__, __LINE__);
        return nullptr;
    }
    void* storage = allocator.allocate(sizeof(PxFoundation), "PxFoundation", __FILE_NAME__, __LINE__);
    s_Foundation = new (storage) PxFoundation(allocator, errorCallback);
    return s_Foundation;
}

void PxFoundation::release()
{
    // Fetched before the destructor runs, because the member is gone afterwards while the callback
    // is still needed to free the block.
    PxAllocatorCallback& allocator = m_Allocator;
    if (s_Foundation == this)
        s_Foundation = nullptr;
    this->~PxFoundation();
    allocator.deallocate(this);
}

// A foundation must exist; callers that are unsure ask PxFoundationExists first.
PxFoundation& PxGetFoundation() { return *s_Foundation; }
bool PxFoundationExists() { return s_Foundation != nullptr; }

void PxFailNextFoundationForTesting(bool fail) { s_FailNextFoundation = fail; }
void PxFailNextPhysicsForTesting(bool fail) { s_FailNextPhysics = fail; }
// Reads and clears the flag, so one request fails one creation.
bool PxTakePhysicsFailureForTesting()
{
    const bool fail = s_FailNextPhysics;
    s_FailNextPhysics = false;
    return fail;
}

void PxReportError(PxErrorCode::Enum code, const char* file, int line, const char* format, ...)
{
    // The error level is a bit mask of the codes to let through.
    if (s_Foundation == nullptr || (s_Foundation->getErrorLevel() & code) == 0)
        return;
    char message[512];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 511 characters plus the terminator.
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    s_Foundation->getErrorCallback().reportError(code, message, file, line);
}

void PxReportOnce(int key, const char* message)
{
    // Each key owns one bit, so keys must lie in 0 to 31; key 3 uses the value 8.
    const uint32_t bit = 1u << key;
    // fetch_or returns the old bits in one atomic step, so of several threads just one sees its
    // bit clear and reports.
    if ((s_ReportedOnce.fetch_or(bit) & bit) != 0)
        return;
    PxReportError(PxErrorCode::eDEBUG_INFO, __FILE_NAME__, __LINE__, "%s", message);
}

void* PxLayerAllocate(size_t size, const char* typeName)
{
    // A request for 0 bytes asks for 16.
    return s_Foundation->getAllocatorCallback().allocate(size == 0 ? 16 : size, typeName, __FILE_NAME__, __LINE__);
}

void PxLayerFree(void* ptr)
{
    if (ptr != nullptr)
        s_Foundation->getAllocatorCallback().deallocate(ptr);
}
