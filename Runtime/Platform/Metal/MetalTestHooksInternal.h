#pragma once
// The stand-in's side of the test hooks (MetalTestHooks.h).

#include <string>

class MTLCommandBuffer;

struct MetalLibraryInjection
{
    std::string description;
    std::string reason;
    bool hasDescription = false;
    bool hasReason = false;
    bool withLibrary = false;
};

struct MetalPipelineRefusal
{
    std::string description;
    std::string reason;
};

bool TakeMetalLibraryInjection(MetalLibraryInjection& out);
bool TakeMetalPipelineRefusal(MetalPipelineRefusal& out);
void CountMetalPipelineCreation();
// True when the buffer was queued to complete later.
bool DeferMetalCompletion(MTLCommandBuffer* buffer);
// Takes the buffer out of the queue (it completes now).
void ForgetDeferredMetalCompletion(MTLCommandBuffer* buffer);
