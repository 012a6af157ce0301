#pragma once
// Reads the files the writer makes back into kit objects, the way the
// engine's readers do (common layout: magic, version, header, blocks; kept
// blocks' data on the kit's allocator), with the kit's post-read routines.
// For checking the writer and for the kit's tests and fuzzing; the engine
// has its own readers. Null when the bytes do not hold the kind.

#include <cstddef>
#include <cstdint>

#include "Runtime/GI/Kit/EnlightenKit.h"

namespace GIDataWriter
{
Enlighten::InputWorkspace* ReadBackInputWorkspace(const uint8_t* data, size_t size);
Enlighten::RadSystemCore* ReadBackRadiosityCore(const uint8_t* data, size_t size);
Enlighten::ClusterAlbedoWorkspaceMaterialData* ReadBackMaterialData(const uint8_t* data, size_t size);
Enlighten::RadProbeSetCore* ReadBackProbeSetCore(const uint8_t* data, size_t size);
// The visibility data (one kit block); its length through length.
void* ReadBackVisibility(const uint8_t* data, size_t size, uint32_t* length);

void FreeReadBack(Enlighten::InputWorkspace* object);
void FreeReadBack(Enlighten::RadSystemCore* object);
void FreeReadBack(Enlighten::ClusterAlbedoWorkspaceMaterialData* object);
void FreeReadBack(Enlighten::RadProbeSetCore* object);
void FreeReadBackVisibility(void* data);

// Reads blocks of the common layout after the header into records: file
// block i is kept into the next record when bit i of keptMask is set, else
// skipped. False on a short stream or a failed allocation (what was
// allocated is freed).
bool ReadBlocks(Geo::IGeoStream& stream, int32_t fileBlocks, uint32_t keptMask, Enlighten::DataBlock* records,
                bool keepSkippedSlots);
void FreeBlocks(Enlighten::DataBlock* records, int32_t count);
} // namespace GIDataWriter
