#pragma once
// Geometry jobs: jobs that write vertices and indices straight into device
// buffers (or into one chunk of the dynamic VBO) on job workers while the
// owning thread goes on. The device maps the memory when it schedules the
// jobs and unmaps it (or releases the chunk) when a job is synced; the table
// below remembers, per job handle, what to end.
//
// A caller takes a handle per job (GfxDevice::CreateGeometryJobFence),
// fills one instruction per job and calls GfxDevice::ScheduleGeometryJobs
// or ScheduleDynamicVBOGeometryJobs; the job function receives the
// instruction's output record, already holding its write pointers. The
// writes end at GfxDevice::SyncGeometryJob (one job) or
// GfxDevice::SyncAllGeometryJobs (every job, once per rendered frame).
//
// Threads: the table belongs to the device's thread; jobs touch only their
// output records and the memory those point to.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobTypes.h"

class GfxBuffer;
class GfxDevice;

// What a job writes through: the device fills the pointers (null when the
// memory could not be had) and the counts before the job runs.
struct GeometryJobData
{
    void* vertexData = nullptr;
    uint16_t* indexData = nullptr;
    uint32_t vertexCount = 0;   // bytes for mapped buffers, vertices in a dynamic chunk
    uint32_t indexCount = 0;    // bytes for mapped buffers, indices in a dynamic chunk
};

// The job function; its argument is the instruction's output record.
typedef void GeometryJobFunc(void* jobData);

// One job to schedule (80 bytes, copied whole by the threaded command stream).
struct GeometryJobInstruction
{
    GeometryJobFence fence = 0;          // from GfxDevice::CreateGeometryJobFence
    GeometryJobData* data = nullptr;     // the job's output record
    JobFence dependency;                 // the job runs after it
    uint32_t vertexStride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    GfxBuffer* vertexBuffer = nullptr;   // mapped buffers (ScheduleGeometryJobs only)
    uint32_t vertexOffset = 0;
    uint32_t vertexBytes = 0;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexOffset = 0;
    uint32_t indexBytes = 0;

    // A temporary instruction dies with its dependency cleared: the job
    // group it named belongs to the job system, not to the instruction.
    ~GeometryJobInstruction() { dependency.Clear(); }
};
static_assert(sizeof(GeometryJobInstruction) == 80);

class GeometryJobTable
{
public:
    GeometryJobTable();

    void ScheduleJobs(GfxDevice& device, GeometryJobFunc* function, const GeometryJobInstruction* jobs,
                      uint32_t count);
    void ScheduleDynamicVBOJobs(GfxDevice& device, GeometryJobFunc* function, const GeometryJobInstruction* jobs,
                                uint32_t count, GfxPrimitiveType topology, DynamicVBOChunkHandle* chunkOut);
    // Waits for the slot's job and ends its writes; nothing for an empty slot.
    void EndJob(GfxDevice& device, uint32_t slotIndex);
    // EndJob for every slot.
    void EndAllJobs(GfxDevice& device);

    uint32_t GetSlotCount() const { return uint32_t(m_Slots.size()); }

private:
    struct Slot
    {
        GfxBuffer* vertexBuffer = nullptr;
        GfxBuffer* indexBuffer = nullptr;
        uint32_t vertexBytes = 0;
        uint32_t indexBytes = 0;
        JobFence fence;
        uint32_t chunkVertices = 0;
        uint32_t chunkIndices = 0;
    };

    Slot& SlotFor(GeometryJobFence fence);

    std::vector<Slot, StlAllocator<Slot, kMemGfxDevice>> m_Slots;
    DynamicVBOChunkHandle m_Chunk;  // the last dynamic-VBO batch's chunk
};
