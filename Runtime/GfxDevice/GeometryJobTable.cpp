/*
 * Runs jobs that fill device memory and remembers what must be ended afterwards. ScheduleJobs maps
 * buffers for each job, while ScheduleDynamicVBOJobs divides one dynamic VBO chunk among a whole
 * batch. Both store the job fence and the open writes in a slot picked by the job's handle. EndJob
 * waits on that fence first and then unmaps the buffers or releases the chunk, since a worker may
 * be writing until the wait returns.
 */
#include "Runtime/GfxDevice/GeometryJobTable.h"

#include <numeric>
#include <optional>

#include "Runtime/Containers/HandleAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// With this much capacity reserved before scheduling, the slot vector does not move, and Slot
// references stay valid, while handle indices are below 128.
const uint32_t kReservedSlots = 128;
const uint32_t kStackJobs = 124;
}

GeometryJobTable::GeometryJobTable() {}

GeometryJobTable::Slot& GeometryJobTable::SlotFor(GeometryJobFence fence)
{
    // The masked bits of the handle are the slot's index. An index of 5 with 2 slots present grows
    // the table to 6, leaving empty slots that EndJob passes over.
    const uint32_t index = fence & HandleAllocator::kIndexMask;
    if (index >= m_Slots.size())
        m_Slots.resize(index + 1);
    return m_Slots[index];
}

void GeometryJobTable::ScheduleJobs(GfxDevice& device, GeometryJobFunc* function, const GeometryJobInstruction* jobs,
                                    uint32_t count)
{
    if (function == nullptr || jobs == nullptr || count == 0)
        return;
    m_Slots.reserve(kReservedSlots);
    // Jobs go out in batches of 64 through a dispatcher; without a job queue
    // each runs at once on this thread.
    std::optional<JobBatchDispatcher> dispatcher;
    if (GlobalJobQueueExists())
        dispatcher.emplace(0, 64);

    for (uint32_t i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& job = jobs[i];
        Slot& slot = SlotFor(job.fence);
        // Mapping happens here, on the calling thread and before the job is scheduled, because the
        // job reads its pointers from this record.
        if (job.data != nullptr && job.vertexBuffer != nullptr)
        {
            void* mapped = device.BeginBufferWrite(job.vertexBuffer, job.vertexOffset, job.vertexBytes);
            job.data->vertexData = mapped;
            job.data->vertexCount = job.vertexBytes;
            // Only a write that really began is remembered, so EndJob does not end one that never
            // started. The job is scheduled even without memory and must check its pointers.
            if (mapped != nullptr)
            {
                slot.vertexBuffer = job.vertexBuffer;
                slot.vertexBytes = job.vertexBytes;
            }
        }
        if (job.data != nullptr && job.indexBuffer != nullptr)
        {
            void* mapped = device.BeginBufferWrite(job.indexBuffer, job.indexOffset, job.indexBytes);
            job.data->indexData = static_cast<uint16_t*>(mapped);
            job.data->indexCount = job.indexBytes;
            if (mapped != nullptr)
            {
                slot.indexBuffer = job.indexBuffer;
                slot.indexBytes = job.indexBytes;
            }
        }
        if (dispatcher)
            dispatcher->ScheduleJobDepends(slot.fence, function, job.data, job.dependency);
        else
            ScheduleJobDepends(slot.fence, function, job.data, job.dependency);
    }
}

void GeometryJobTable::ScheduleDynamicVBOJobs(GfxDevice& device, GeometryJobFunc* function,
                                              const GeometryJobInstruction* jobs, uint32_t count,
                                              GfxPrimitiveType topology, DynamicVBOChunkHandle* chunkOut)
{
    if (function == nullptr || jobs == nullptr || count == 0)
        return;
    m_Slots.reserve(kReservedSlots);

    // One chunk for all jobs: its stride is the least common multiple of the
    // jobs' strides; each job's vertices start at the next multiple of its
    // own stride.
    uint64_t stride = 0;
    // Strides 12 and 16 give a chunk stride of 48. A chunk that starts at a multiple of 48 lies on
    // a whole vertex for either job, so each can be drawn with its own stride.
    for (uint32_t i = 0; i < count; ++i)
        if (jobs[i].vertexStride != 0)
            stride = stride == 0 ? jobs[i].vertexStride : std::lcm(stride, uint64_t(jobs[i].vertexStride));
    uint64_t vertexEnd = 0;
    uint64_t indexTotal = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint64_t jobStride = jobs[i].vertexStride;
        // For 3 vertices of 12 bytes and then 2 of 16, the first job ends at 36, the second starts
        // at 48 and ends at 80, and the chunk takes two strides of 48, 96 bytes.
        if (jobStride != 0 && jobs[i].vertexCount != 0)
            vertexEnd = (vertexEnd + jobStride - 1) / jobStride * jobStride + jobStride * jobs[i].vertexCount;
        indexTotal += jobs[i].indexCount;
    }
    const uint64_t vertexCount = stride != 0 ? (vertexEnd + stride - 1) / stride : 0;
    // Tested before a chunk is taken, so on this return no slot, chunk or output handle has
    // changed.
    if (stride > 0xFFFFFFFFu || vertexCount * stride > 0x7FFFFFFFu || indexTotal > 0x7FFFFFFFu)
    {
        ErrorString("Geometry jobs ask for more dynamic geometry than one chunk can hold; they are not run.");
        return;
    }

    DynamicVBOChunkHandle chunk;
    bool haveMemory = false;
    if (vertexCount != 0 || indexTotal != 0)
    {
        haveMemory = device.GetDynamicVBO().GetChunk(uint32_t(stride), uint32_t(vertexCount), uint32_t(indexTotal),
                                                     topology, &chunk);
        m_Chunk = chunk;
    }
    if (chunkOut != nullptr)
        *chunkOut = chunk;
    // The whole batch is recorded under the first job's handle. Ending that slot waits for all its
    // jobs and releases the chunk; the other jobs' slots are not touched.
    Slot& first = SlotFor(jobs[0].fence);
    if (haveMemory)
    {
        first.chunkVertices = uint32_t(vertexCount);
        first.chunkIndices = uint32_t(indexTotal);
    }

    JobDescription stackJobs[kStackJobs];
    JobDescription* descriptions = stackJobs;
    if (count > kStackJobs)
    {
        descriptions = static_cast<JobDescription*>(TAVIX_MALLOC_NULL(kMemTempAlloc, sizeof(JobDescription) * count));
        if (descriptions == nullptr)
        {
            // The chunk, if there is one, is already recorded in the first slot, so a later EndJob
            // still releases it.
            ErrorString("Geometry jobs could not be scheduled: out of memory.");
            return;
        }
    }
    uint8_t* vertices = haveMemory ? static_cast<uint8_t*>(chunk.vertexData) : nullptr;
    uint16_t* indices = haveMemory ? chunk.indexData : nullptr;
    uint64_t vertexStart = 0;
    uint64_t indexStart = 0;
    // This pass must round the starts as the sizing loop above does, since the chunk's size comes
    // from there and nothing here checks the pointers against its end.
    for (uint32_t i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& job = jobs[i];
        const uint64_t jobStride = job.vertexStride;
        if (job.data != nullptr)
        {
            const bool hasVertices = jobStride != 0 && job.vertexCount != 0;
            if (hasVertices)
                vertexStart = (vertexStart + jobStride - 1) / jobStride * jobStride;
            job.data->vertexData = hasVertices && vertices != nullptr ? vertices + vertexStart : nullptr;
            job.data->indexData = job.indexCount != 0 && indices != nullptr ? indices + indexStart : nullptr;
            // The counts are filled in even when the pointers are null, so a job has to test the
            // pointer and not the count.
            job.data->vertexCount = job.vertexCount;
            job.data->indexCount = job.indexCount;
            if (hasVertices)
                vertexStart += jobStride * job.vertexCount;
        }
        indexStart += job.indexCount;
        descriptions[i].function = function;
        descriptions[i].userData = job.data;
    }
    // One fence covers the batch, which waits on the first job's dependency. The descriptions do
    // not outlive this method, but the output records they point to must last until the sync.
    ScheduleMultipleJobsAfter(first.fence, descriptions, count, jobs[0].dependency);
    if (descriptions != stackJobs)
        TAVIX_FREE(kMemTempAlloc, descriptions);
}

void GeometryJobTable::EndJob(GfxDevice& device, uint32_t slotIndex)
{
    if (slotIndex >= m_Slots.size())
        return;
    Slot& slot = m_Slots[slotIndex];
    // A job is waited for even when it has nothing to unmap: its output
    // record belongs to the caller, who may free it once the sync returns.
    if (!slot.fence.IsEmpty())
        SyncJobFence(slot.fence);
    if (slot.vertexBuffer != nullptr || slot.indexBuffer != nullptr)
    {
        if (slot.vertexBuffer != nullptr)
            device.EndBufferWrite(slot.vertexBuffer, slot.vertexBytes);
        if (slot.indexBuffer != nullptr)
            device.EndBufferWrite(slot.indexBuffer, slot.indexBytes);
        // Cleared so that a second EndJob, or EndAllJobs after it, does not end the same writes
        // again.
        slot.vertexBuffer = nullptr;
        slot.indexBuffer = nullptr;
        slot.vertexBytes = slot.indexBytes = 0;
    }
    else if (slot.chunkVertices != 0 || slot.chunkIndices != 0)
    {
        DynamicVBO* vbo = device.PeekDynamicVBO();
        // The VBO may be absent, or the chunk no longer valid; then nothing is released and just
        // the slot's counts are cleared.
        if (vbo != nullptr && vbo->IsHandleValid(m_Chunk))
        {
            // The full reserved counts are passed. Releasing may read the indices to turn quads
            // into triangles, another reason the jobs must have finished.
            vbo->ReleaseChunk(m_Chunk, slot.chunkVertices, slot.chunkIndices);
            m_Chunk = DynamicVBOChunkHandle();
        }
        slot.chunkVertices = slot.chunkIndices = 0;
    }
}

void GeometryJobTable::EndAllJobs(GfxDevice& device)
{
    // Slots are emptied in place and not removed, so every handle keeps its index.
    for (uint32_t i = 0; i < m_Slots.size(); ++i)
        EndJob(device, i);
}
