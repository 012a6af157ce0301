#pragma once
// Batch deletion: the main thread detaches objects from the engine (instance-ID
// table, events, script wrapper) and a background thread, "BatchDeleteObjects",
// runs their destructors and frees their memory, so large unloads do not stall
// the frame on destructors and the allocator.
//
// Records travel through a 1 MiB ring (ThreadedStreamBuffer): a 32-bit count n,
// then at the next 8-byte boundary n object pointers (null allowed). A count of
// 0 is the stop record, so a batch never carries 0 objects. A batch holds at
// most 256 pointers.
//
// Threads:
// - CreateBatchDeleteObjectsThread / ShutdownBatchDeleteObjectsThread: main
//   thread, at engine initialisation and clean-up.
// - BatchDelete::Begin / Commit and BatchDeleteObjects: main thread only (the
//   ring has exactly one writer). Commit takes the global object mutex while it
//   detaches; destructors later run on the batch thread without it.
// - Without the thread (before initialisation, after clean-up, in tools) a
//   commit detaches and deletes at once on the calling thread.

#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"

class Object;

enum
{
    kBatchDeleteMaxObjects = 256,
    kBatchDeleteStreamSize = 1048576,
};

struct BatchDelete
{
    // Room for min(count, 256) objects. Count 0 (or less) reserves nothing:
    // an empty batch is never sent, since its record would read as the stop
    // record.
    static BatchDelete Begin(int32_t count);
    // Detaches every non-null object under the object mutex, nulls the unused
    // slots and hands the record to the batch thread.
    static void Commit(BatchDelete& batch);

    uint32_t capacity = 0;
    uint32_t used = 0;
    Object** objects = nullptr;
};

// Deletes the live objects of the IDs (IDs of objects already gone, and
// repeats, are skipped) in records of at most 256. Every object is detached
// before the first record is handed over, so destructors on the batch thread
// may touch other objects of the same call (they are all detached already).
// Destructors must not touch objects that stay alive.
void BatchDeleteObjects(const InstanceID* instanceIDs, int32_t count);

void CreateBatchDeleteObjectsThread();
// Sends the stop record, waits for the thread to delete everything queued
// before it, and frees the ring.
void ShutdownBatchDeleteObjectsThread();
bool IsBatchDeleteObjectsThreadRunning();

// Diagnostics: called with each record's count as it is taken for deletion
// (on the batch thread, or on the committing thread when none runs). Set
// while no batch is in flight; null removes it.
typedef void (*BatchDeleteRecordObserver)(uint32_t count);
void SetBatchDeleteRecordObserver(BatchDeleteRecordObserver observer);
