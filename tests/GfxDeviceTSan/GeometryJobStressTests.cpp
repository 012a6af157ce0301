/*
 * Worker threads stamp job numbers into memory that a recording device hands them, and the tests
 * read the stamps back after syncing. Each instruction points at the data inside a record, the
 * device fills that data when it schedules, and the job gets the same address as its argument.
 * Records and instructions therefore have to stay in place until the fence is synced. Mapped
 * buffers and shared dynamic chunks are both covered, with the device's log showing when a write
 * ends or a chunk is released.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "tests/GfxDevice/GfxDeviceTestSupport.h"

namespace
{
// Each job writes its job number into every vertex byte and index. Mapped
// buffers report byte counts, dynamic chunks vertex and index counts.
struct JobRecord
{
    // Has to stay the first member: instructions carry the address of this field, and FillJob
    // casts the address it receives back to the whole record.
    GeometryJobData data;
    uint8_t number = 0;
    bool byteCounts = true;
};

void FillJob(void* userData)
{
    JobRecord& job = *static_cast<JobRecord*>(userData);
    // A range that could not be mapped arrives as null and is skipped. For a dynamic chunk the
    // count is in vertices and the stride is not known here, so only the first byte is stamped.
    if (job.data.vertexData != nullptr)
        std::memset(job.data.vertexData, job.number, job.byteCounts ? job.data.vertexCount : 1);
    // Indices are 16-bit, so 16 mapped bytes hold 8 of them.
    const uint32_t indices = job.byteCounts ? job.data.indexCount / 2 : job.data.indexCount;
    if (job.data.indexData != nullptr)
        for (uint32_t i = 0; i < indices; ++i)
            job.data.indexData[i] = job.number;
}

// The jobs run on two workers.
class GeometryJobTest : public testing::Test
{
protected:
    // The queue lives for one test. The test's device and records are locals, so they are gone
    // before TearDown stops the workers.
    void SetUp() override { StartGlobalJobQueue("Tavix Job System", "Worker Thread", 2); }
    void TearDown() override { StopGlobalJobQueue(); }
};
}

TEST_F(GeometryJobTest, JobsFillMappedBuffersAndSyncEndsTheirWrites)
{
    RecordingGfxDevice device;
    VertexBuffer* vb = device.CreateVertexBuffer();
    IndexBuffer* ib = device.CreateIndexBuffer();
    device.UpdateBuffer(vb, kGfxBufferUsageDynamic, 0, 64, nullptr, 0);
    device.UpdateBuffer(ib, kGfxBufferUsageDynamic, 0, 16, nullptr, 0);
    JobRecord records[2];
    GeometryJobInstruction jobs[2];
    for (int32_t i = 0; i < 2; ++i)
    {
        records[i].number = uint8_t(i + 1);
        jobs[i].fence = device.CreateGeometryJobFence();
        jobs[i].data = &records[i].data;
        jobs[i].vertexBuffer = vb;
        // The jobs take bytes 0 to 31 and 32 to 63 of the same buffer, so they can write at the
        // same time without touching each other.
        jobs[i].vertexOffset = uint32_t(i) * 32;
        jobs[i].vertexBytes = 32;
    }
    jobs[1].indexBuffer = ib;
    jobs[1].indexBytes = 16;
    device.ScheduleGeometryJobs(&FillJob, jobs, 2);

    device.SyncGeometryJob(jobs[0].fence);
    EXPECT_EQ(LogEntries(device, {"EndBufferWrite"}).size(), 1u);
    device.SyncGeometryJob(jobs[0].fence);  // a handle ends once
    EXPECT_EQ(LogEntries(device, {"EndBufferWrite"}).size(), 1u);
    device.SyncAllGeometryJobs();
    // The first job mapped one range and the second two, vertices and indices, which makes 1 + 2
    // entries.
    EXPECT_EQ(LogEntries(device, {"EndBufferWrite"}).size(), 3u);

    const uint8_t* bytes = static_cast<const uint8_t*>(device.BeginBufferWrite(vb, 0, 0));
    EXPECT_EQ(bytes[0], 1);
    // Bytes 31 and 32 are the two sides of the border between the jobs, and index 7 is the last of
    // the 8 that fit in 16 bytes.
    EXPECT_EQ(bytes[31], 1);
    EXPECT_EQ(bytes[32], 2);
    EXPECT_EQ(static_cast<const uint16_t*>(device.BeginBufferWrite(ib, 0, 0))[7], 2);
}

TEST_F(GeometryJobTest, AnUnmappableBufferStillRunsItsJobWithNoMemory)
{
    GfxLogCapture log;
    RecordingGfxDevice device;
    VertexBuffer* vb = device.CreateVertexBuffer();
    device.UpdateBuffer(vb, kGfxBufferUsageDynamic, 0, 16, nullptr, 0);
    JobRecord record;
    record.number = 5;
    GeometryJobInstruction job;
    job.fence = device.CreateGeometryJobFence();
    job.data = &record.data;
    job.vertexBuffer = vb;
    job.vertexOffset = 8;
    // The range would end at 8 + 64 = 72 in a buffer of 16 bytes.
    job.vertexBytes = 64;  // past the buffer's end: not mapped
    device.ScheduleGeometryJobs(&FillJob, &job, 1);
    device.SyncGeometryJob(job.fence);
    EXPECT_EQ(record.data.vertexData, nullptr);
    // Nothing was mapped, so syncing the fence has no write to end.
    EXPECT_TRUE(LogEntries(device, {"EndBufferWrite"}).empty());
    EXPECT_TRUE(log.Contains("lie outside the buffer"));
}

TEST_F(GeometryJobTest, DynamicJobsShareOneChunkAtTheLeastCommonStride)
{
    RecordingGfxDevice device;
    JobRecord records[2];
    GeometryJobInstruction jobs[2];
    // The first job needs 3 * 12 = 36 bytes, which round up to 48, a whole number of vertices for
    // either stride. The second adds 2 * 16 = 32 and ends at 80. The indices are packed without a
    // gap, 3 + 6 = 9.
    const uint32_t strides[2] = {12, 16}, counts[2] = {3, 2}, indices[2] = {3, 6};
    for (int32_t i = 0; i < 2; ++i)
    {
        records[i].number = uint8_t(i + 1);
        // Makes FillJob take the counts as vertices and indices. Read as bytes, the index count
        // would be halved and the last indices left unwritten.
        records[i].byteCounts = false;
        jobs[i].fence = device.CreateGeometryJobFence();
        jobs[i].data = &records[i].data;
        jobs[i].vertexStride = strides[i];
        jobs[i].vertexCount = counts[i];
        jobs[i].indexCount = indices[i];
    }
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&FillJob, jobs, 2, kPrimitiveTriangles, &chunk);
    // Stride 48; the second job starts at byte 48; 80 bytes round up to 2 vertices.
    EXPECT_EQ(LogEntries(device, {"DynamicVBO::GetChunk"}),
              (std::vector<std::string>{"DynamicVBO::GetChunk(48, 2, 9, 0)"}));
    ASSERT_NE(chunk.vertexData, nullptr);
    EXPECT_EQ(records[0].data.vertexData, chunk.vertexData);
    EXPECT_EQ(static_cast<uint8_t*>(records[1].data.vertexData), static_cast<uint8_t*>(chunk.vertexData) + 48);
    EXPECT_EQ(records[1].data.indexData, chunk.indexData + 3);
    EXPECT_EQ(records[1].data.vertexCount, 2u);

    // The chunk is released when the first job's handle is synced.
    device.SyncGeometryJob(jobs[1].fence);
    EXPECT_TRUE(LogEntries(device, {"DynamicVBO::ReleaseChunk"}).empty());
    device.SyncGeometryJob(jobs[0].fence);
    EXPECT_EQ(LogEntries(device, {"DynamicVBO::ReleaseChunk"}),
              (std::vector<std::string>{"DynamicVBO::ReleaseChunk(2, 9)"}));
    // Index 8 is the last of the second job's six, which start at 3.
    EXPECT_EQ(chunk.indexData[8], 2);
    EXPECT_EQ(static_cast<uint8_t*>(chunk.vertexData)[48], 2);
}

TEST_F(GeometryJobTest, ManyJobsFillTheirOwnRangesFrameAfterFrame)
{
    RecordingGfxDevice device;
    device.SetLogging(false);
    VertexBuffer* vb = device.CreateVertexBuffer();
    const uint32_t kJobs = 64, kBytes = 256;
    device.UpdateBuffer(vb, kGfxBufferUsageDynamic, 0, kJobs * kBytes, nullptr, 0);
    // Sized once and never grown, because the instructions hold pointers into the records.
    std::vector<JobRecord> records(kJobs);
    std::vector<GeometryJobInstruction> jobs(kJobs);
    for (int frame = 0; frame < 20; ++frame)
    {
        for (uint32_t i = 0; i < kJobs; ++i)
        {
            // The record can be reset because SyncAllGeometryJobs ended every job of the frame
            // before.
            records[i] = JobRecord();
            // A range's number goes up by one each frame, so bytes left from the previous frame
            // fail the check. The largest is 19 + 63 = 82, so none wraps.
            records[i].number = uint8_t(frame + i);
            jobs[i] = GeometryJobInstruction();
            jobs[i].fence = device.CreateGeometryJobFence();
            jobs[i].data = &records[i].data;
            jobs[i].vertexBuffer = vb;
            jobs[i].vertexOffset = i * kBytes;
            jobs[i].vertexBytes = kBytes;
        }
        device.ScheduleGeometryJobs(&FillJob, jobs.data(), kJobs);
        // Half are synced one by one, the rest with the frame.
        for (uint32_t i = 0; i < kJobs; i += 2)
            device.SyncGeometryJob(jobs[i].fence);
        // Picks up the 32 odd-numbered jobs. All 64 have to be finished before the buffer is read.
        device.SyncAllGeometryJobs();
        const uint8_t* bytes = static_cast<const uint8_t*>(device.BeginBufferWrite(vb, 0, 0));
        for (uint32_t i = 0; i < kJobs; ++i)
            ASSERT_EQ(bytes[i * kBytes + kBytes - 1], uint8_t(frame + i)) << frame << " " << i;
    }
}
