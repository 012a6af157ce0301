#include "Runtime/Platform/Metal/MetalTestHooks.h"

#include <algorithm>
#include <deque>

#include "Runtime/Platform/Metal/MetalCommandBuffer.h"
#include "Runtime/Platform/Metal/MetalTestHooksInternal.h"

namespace
{
struct MetalHookState
{
    bool hasLibraryInjection = false;
    MetalLibraryInjection library;
    bool hasRefusal = false;
    MetalPipelineRefusal refusal;
    bool deferred = false;
    std::deque<MTLCommandBuffer*> waiting;  // each holds a reference
    int32_t pipelineCreations = 0;
};

MetalHookState& GetMetalHooks()
{
    static MetalHookState state;
    return state;
}
}

void MetalInjectLibraryError(const char* description, const char* failureReason, bool withLibrary)
{
    MetalHookState& hooks = GetMetalHooks();
    hooks.hasLibraryInjection = true;
    // A std::string cannot be assigned from null, so the two flags record whether each text was
    // given at all.
    hooks.library.hasDescription = description != nullptr;
    hooks.library.description = description != nullptr ? description : "";
    hooks.library.hasReason = failureReason != nullptr;
    hooks.library.reason = failureReason != nullptr ? failureReason : "";
    hooks.library.withLibrary = withLibrary;
}

void MetalInjectPipelineRefusal(const char* description, const char* failureReason)
{
    MetalHookState& hooks = GetMetalHooks();
    hooks.hasRefusal = true;
    hooks.refusal.description = description != nullptr ? description : "";
    hooks.refusal.reason = failureReason != nullptr ? failureReason : "";
}

void MetalSetDeferredCompletion(bool deferred) { GetMetalHooks().deferred = deferred; }

bool MetalCompleteNextCommandBuffer()
{
    MetalHookState& hooks = GetMetalHooks();
    if (hooks.waiting.empty())
        return false;
    MTLCommandBuffer* buffer = hooks.waiting.front();
    // Popped before Complete, so that code run by it sees a queue without this buffer; the queue's
    // reference keeps the buffer alive until the release.
    hooks.waiting.pop_front();
    buffer->Complete();
    buffer->release();
    return true;
}

int32_t MetalPendingCommandBufferCount() { return int32_t(GetMetalHooks().waiting.size()); }

int32_t MetalPipelineStateCreationCount() { return GetMetalHooks().pipelineCreations; }

void MetalResetTestHooks()
{
    MetalHookState& hooks = GetMetalHooks();
    hooks.hasLibraryInjection = false;
    hooks.hasRefusal = false;
    // Deferral goes off first: a buffer offered during Complete would otherwise join the queue and
    // prolong the loop.
    hooks.deferred = false;
    while (MetalCompleteNextCommandBuffer())
    {
    }
    // Zeroed last, so that creations counted while buffers completed do not carry over.
    hooks.pipelineCreations = 0;
}

bool TakeMetalLibraryInjection(MetalLibraryInjection& out)
{
    MetalHookState& hooks = GetMetalHooks();
    if (!hooks.hasLibraryInjection)
        return false;
    hooks.hasLibraryInjection = false;
    out = hooks.library;
    return true;
}

bool TakeMetalPipelineRefusal(MetalPipelineRefusal& out)
{
    MetalHookState& hooks = GetMetalHooks();
    if (!hooks.hasRefusal)
        return false;
    hooks.hasRefusal = false;
    out = hooks.refusal;
    return true;
}

void CountMetalPipelineCreation() { ++GetMetalHooks().pipelineCreations; }

bool DeferMetalCompletion(MTLCommandBuffer* buffer)
{
    MetalHookState& hooks = GetMetalHooks();
    if (!hooks.deferred)
        return false;
    // Dropped by whichever call takes the buffer out of the queue.
    buffer->retain();
    hooks.waiting.push_back(buffer);
    return true;
}

void ForgetDeferredMetalCompletion(MTLCommandBuffer* buffer)
{
    MetalHookState& hooks = GetMetalHooks();
    auto found = std::find(hooks.waiting.begin(), hooks.waiting.end(), buffer);
    if (found == hooks.waiting.end())
        return;
    hooks.waiting.erase(found);
    // This may be the last reference, so a caller that goes on using the buffer must hold its own.
    buffer->release();
}
