#pragma once
// What tests make the Metal stand-in do: compile results, pipeline
// refusals and the moment command buffers complete. Each injection applies
// to the next call only. Main thread.

#include <cstdint>

// The next newLibraryWithSource returns an error object with these texts
// (either may be null: the error has none) and a library only when
// withLibrary is set (warnings) or none (errors).
void MetalInjectLibraryError(const char* description, const char* failureReason, bool withLibrary);
// The next newRenderPipelineStateWithDescriptor refuses with these texts.
void MetalInjectPipelineRefusal(const char* description, const char* failureReason);
// While set, committed buffers wait for MetalCompleteNextCommandBuffer (or
// their waitUntilCompleted) before their handlers run.
void MetalSetDeferredCompletion(bool deferred);
// Completes the oldest committed buffer still waiting; false when none.
bool MetalCompleteNextCommandBuffer();
int32_t MetalPendingCommandBufferCount();
// Pipeline states and libraries made so far (tests count creations).
int32_t MetalPipelineStateCreationCount();
// Clears every injection, completes waiting buffers and stops deferring.
void MetalResetTestHooks();
