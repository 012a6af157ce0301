#pragma once
// The background operation that unloads what nothing references after a
// scene load: on the preload thread it closes the serialized files no longer
// needed; the preload thread then waits while the main thread runs the
// collection (UnloadUnusedAssets), so no load changes the object table
// meanwhile.
//
// Threads: Create and IntegrateMainThread on the main thread, Perform on the
// preload thread.

#include "Runtime/Preload/PreloadManagerOperation.h"

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    // Creates the operation and queues it on the preload manager; the caller
    // owns one reference (and releases it when it no longer needs it).
    static UnloadUnusedAssetsOperation* Create(bool includeScriptHeap);

    explicit UnloadUnusedAssetsOperation(bool includeScriptHeap) : m_IncludeScriptHeap(includeScriptHeap) {}

    // Preload thread: closes the serialized files nothing needs any more.
    void Perform() override;
    // Main thread: the collection, then progress 1.
    void IntegrateMainThread() override;
    // The preload thread waits until the collection has run.
    bool CanContinueBeforeIntegration() override { return false; }

    bool IncludesScriptHeap() const { return m_IncludeScriptHeap; }

private:
    bool m_IncludeScriptHeap;
};
