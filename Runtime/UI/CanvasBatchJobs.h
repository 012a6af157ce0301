#pragma once
// A canvas build as a chain of jobs:
//
//   expansion (parallel over ranges of at least 1024 render entries, at most
//   16) -> combine -> sort -> batch build -> geometry job
//
// The expansion turns every render entry into one batch entry per visible
// material/sub-mesh pair (taking a shared mesh reference for each); the
// combine step packs the ranges' results together; the sort and the batch
// build fill the canvas's batch data (CanvasBatchData.h); the geometry job
// runs under the device's buffer fill and writes every draw item's vertices
// (transformed into canvas space, coloured by the tint) and indices straight
// into the mapped vertex and index buffers, then drops the references.
// Every job frees the job memory it consumed; nothing survives a build but
// the batch data and the buffers' contents.
//
// Threads: start and wait belong to the main thread. Between them the jobs
// read the render entries and write the batch data, so the main thread
// touches neither until it has waited.

#include <cstdint>

#include "Runtime/UI/CanvasBatchData.h"

namespace UI
{
struct CanvasRenderEntry;

struct CanvasBuildSettings
{
    int32_t entryCount = 0;
    int32_t vertexTotal = 0;  // the vertices and indices the entries declare
    int32_t indexTotal = 0;
    bool screenSpace = true;  // empty rectangles are not drawn
    float inheritedAlpha = 1.0f;
};

// Waits for the last build, resets the results, grows the buffers and, when
// there is anything to draw, schedules the chain over entries (which must
// stay untouched until the wait).
void StartCanvasBatchBuild(CanvasBatchData& data, const CanvasRenderEntry* entries,
                           const CanvasBuildSettings& settings);

// Waits for the build's jobs (helping to run them) and ends the device's
// buffer fill. The geometry job logs the draw items it had to skip itself:
// with the threaded device it may still be running after this returns.
void WaitForCanvasBatchBuild(CanvasBatchData& data);

// The canvas tint: white with the inherited alpha quantised to a byte.
ColorRGBAf GetCanvasTint(float inheritedAlpha);

// The geometry job's work: every valid draw item's vertices (canvas space,
// 60 bytes each) and indices (relative to their sub-batch) written in order
// into the two blocks. An item outside its mesh or the blocks, or with an
// index outside its own vertices, is skipped (its indices zeroed when they
// fit); returns how many were.
uint32_t WriteCanvasGeometry(const CanvasDrawItem* items, int32_t count, void* vertices, uint32_t vertexBytes,
                             uint16_t* indices, uint32_t indexBytes, bool linear);

// The expansion and combine steps alone, waited for: one batch entry per
// visible pair of the count entries into output (count x 8 slots); returns
// how many. Each visible entry holds a reference on its shared mesh, which
// the caller drops. For measurements of the parallel step.
int32_t ExpandCanvasRenderEntries(const CanvasRenderEntry* entries, int32_t count, bool screenSpace,
                                  CanvasBatchEntry* output);
}  // namespace UI
