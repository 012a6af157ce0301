#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandWriter.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "tests/Support/LogCapture.h"

namespace
{
GfxDevice* CreateNoWorkerTestDevice(GfxDeviceRenderer, int32_t)
{
    return nullptr;
}

// A worker started on its thread over a recording device made by the
// back-end table; Stop quits and joins it.
class WorkerThreadFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDeviceFactory(kGfxRendererOpenGLES3x, CreateRecordingGfxDevice);
        stream.Create(ThreadedStreamBuffer::kModeThreaded, 64 * 1024);
        writer.SetStream(&stream);
        worker = CreateGfxDeviceWorker(4, &stream);
        device = static_cast<RecordingGfxDevice*>(worker->Startup(kGfxRendererOpenGLES3x, true, 0));
        ASSERT_NE(device, nullptr);
        // The thread's start-up calls are not the tests'. The worker waits
        // for commands after a reply, so its device may be touched here.
        Sync();
        device->ClearLog();
    }
    void TearDown() override
    {
        if (worker != nullptr)
        {
            writer.Quit();
            worker->WaitForReply();
            TAVIX_DELETE(worker, kMemGfxThread);
        }
        SetGfxDeviceFactory(kGfxRendererOpenGLES3x, nullptr);
    }
    // Everything written so far has executed.
    void Sync()
    {
        writer.FinishRendering();
        worker->WaitForReply();
    }

    ThreadedStreamBuffer stream;
    GfxCommandWriter writer;
    GfxDeviceWorker* worker = nullptr;
    RecordingGfxDevice* device = nullptr;
};

std::string SystemThreadName(pid_t thread)
{
    std::ifstream comm("/proc/self/task/" + std::to_string(thread) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// 300 commands of state, matrices, clears and frames.
void WriteWorkerTestSequence(GfxCommandWriter& w)
{
    for (int32_t i = 0; i < 25; ++i)
    {
        Matrix4x4f m;
        for (int32_t e = 0; e < 16; ++e)
            m.m_Data[e] = float(i * 16 + e);
        w.BeginFrame();
        w.SetWorldMatrix(m);
        w.SetViewMatrix(m);
        w.SetProjectionMatrix(m);
        w.SetViewport(RectInt(i, i + 1, 64, 32));
        w.SetScissorRect(RectInt(0, 0, i, i));
        w.DisableScissor();
        w.Clear(kGfxClearAll, ColorRGBAf{float(i), 0, 0, 1}, 1.0f, i);
        w.SetSRGBWrite((i & 1) != 0);
        w.SetWireframe((i & 2) != 0);
        w.EndFrame();
        w.PresentFrame(false, uint32_t(i), nullptr);
    }
}
}

TEST_F(WorkerThreadFixture, TheRenderThreadIsNamedAndOwnsTheDeviceUntilLent)
{
    ASSERT_NE(worker->GetThread(), nullptr);
    EXPECT_STREQ(worker->GetThread()->GetName(), "TavixGfxDeviceWorker");
    Sync();
    EXPECT_EQ(SystemThreadName(worker->GetThread()->GetSystemThreadId()), "TavixGfxDeviceW");
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());

    writer.AcquireThreadOwnership();
    worker->WaitForReply();
    device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    device->SetViewport(RectInt(1, 2, 3, 4));  // the main thread draws meanwhile

    device->ReleaseThreadOwnership();
    writer.ReleaseThreadOwnership();
    worker->WaitForReply();
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
    writer.SetViewport(RectInt(5, 6, 7, 8));
    Sync();
    EXPECT_EQ(device->GetViewport(), RectInt(5, 6, 7, 8));
}

TEST(GfxDeviceWorkerStartup, AFailedDeviceCreationStartsNoThread)
{
    SetGfxDeviceFactory(kGfxRendererOpenGLES3x, CreateNoWorkerTestDevice);
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 4096);
    GfxDeviceWorker* worker = CreateGfxDeviceWorker(4, &stream);
    EXPECT_EQ(worker->Startup(kGfxRendererOpenGLES3x, true, 0), nullptr);
    EXPECT_EQ(worker->GetThread(), nullptr);
    TAVIX_DELETE(worker, kMemGfxThread);
    SetGfxDeviceFactory(kGfxRendererOpenGLES3x, nullptr);
}

TEST_F(WorkerThreadFixture, AFenceWaitReturnsOnlyOnceTheFenceIsPassed)
{
    for (int32_t i = 0; i < 3; ++i)
        writer.InsertCPUFence();
    worker->WaitOnCPUFence(3);
    EXPECT_EQ(worker->GetCompletedFence(), 3u);

    std::atomic<bool> passed{false};
    std::thread waiter([&] {
        worker->WaitOnCPUFence(4);
        passed.store(true);
    });
    EXPECT_FALSE(passed.load());
    writer.InsertCPUFence();
    waiter.join();
    EXPECT_TRUE(passed.load());
    EXPECT_EQ(worker->GetCompletedFence(), 4u);
}

TEST_F(WorkerThreadFixture, APresentSignalsOnlyWhenAsked)
{
    writer.PresentFrame(false, 1, nullptr);
    writer.PresentFrame(true, 2, nullptr);
    worker->WaitForPresent();
    Sync();
    EXPECT_EQ(device->GetLog().size(), 3u);  // two presents and the finish
}

TEST_F(WorkerThreadFixture, StatisticsCopiesRaceNothing)
{
    std::atomic<bool> done{false};
    std::thread reader([&] {
        GfxDeviceStats stats;
        while (!done.load())
            worker->GetStats(stats);
    });
    for (int32_t frame = 0; frame < 200; ++frame)
    {
        writer.BeginFrameStats();
        writer.AddDynamicBatchStats(3, 6, 1);
        writer.EndFrameStats();
        writer.PostFrameStats();
        writer.Publish();
    }
    Sync();
    done.store(true);
    reader.join();
    GfxDeviceStats stats;
    worker->GetStats(stats);
    EXPECT_EQ(stats.GetDrawStats().dynamicBatching.batches, 200u);
}

TEST_F(WorkerThreadFixture, TheThreadExecutesAStreamAsTheCallingThreadDoes)
{
    WriteWorkerTestSequence(writer);
    Sync();
    std::vector<std::string> threaded = device->GetLog();
    threaded.pop_back();  // the finish

    ThreadedStreamBuffer local(ThreadedStreamBuffer::kModeThreaded, 64 * 1024);
    RecordingGfxDevice direct;
    GfxDeviceWorker inline_worker(4, &local);
    inline_worker.SetRealDevice(&direct);
    GfxCommandWriter localWriter(&local);
    WriteWorkerTestSequence(localWriter);
    localWriter.Publish();
    while (local.GetReadPosition() != local.GetWritePosition())
        inline_worker.RunCommand(local);
    inline_worker.SetRealDevice(nullptr);
    EXPECT_EQ(threaded.size(), 300u);
    EXPECT_EQ(threaded, direct.GetLog());
}

TEST_F(WorkerThreadFixture, AWriterGoesOnOnceTheRenderThreadStoppedOnABrokenStream)
{
    LogCapture log;
    // A streamed block announcing 10 bytes where the command says 300.
    writer.Command(kGfxCmd_SetComputeBufferData);
    writer.U32(1);
    writer.Ptr64(300);
    writer.U32(10);
    writer.Publish();
    // Ten rings' worth: without the reader closing its side the writer
    // would wait for space for ever.
    for (int32_t i = 0; i < 40000; ++i)
        writer.SetViewport(RectInt(i, 0, 1, 1));
    writer.FinishRendering();
    worker->WaitForReply();
    EXPECT_TRUE(worker->HasQuit());
    EXPECT_TRUE(stream.IsReadingClosed());
    // (The thread may still be handing the device back: its log is not ours to read.)
    EXPECT_NE(device->GetViewport(), RectInt(39999, 0, 1, 1));
    EXPECT_EQ(LogCapture::CountMessages("GfxDeviceWorker: the command stream is out of step; the render thread stops reading it"), 1);
}

namespace
{
// Runs body on a thread of its own and fails the whole program when it has
// not finished within the watch: a stream that deadlocks must not hang the
// suite, and nothing else could end the two threads stuck in it.
void RunOrAbortOnDeadlock(const std::function<void()>& body, const char* what)
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread runner([&] {
        body();
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        done.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!done.wait_for(lock, std::chrono::seconds(120), [&] { return finished; }))
        {
            std::fprintf(stderr, "%s: the writer and the render thread wait for each other for ever\n", what);
            std::fflush(stderr);
            std::abort();
        }
    }
    runner.join();
}
}

TEST(GfxCommandStreamRings, StreamedBlocksOfOneToFourRingsPassEveryRingSizeAtEveryWrapPoint)
{
    // Blocks longer than the ring go through it in pieces of half of it.
    // Names of varying length between them move each block's command to
    // every position of the ring, so the first piece wraps at every point,
    // with the command that carries it at the ring's end.
    for (uint32_t ringSize : {256u, 512u, 768u, 1000u, 2048u})
    {
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, ringSize);
        RecordingGfxDevice device;
        GfxDeviceWorker worker(4, &stream);
        worker.SetRealDevice(&device);
        GfxCommandWriter writer(&stream);
        std::thread reader([&worker] { worker.Run(); });
        GfxBuffer* proxy = ThreadedBuffer::Create(kGfxBufferKindVertex);
        writer.CreateVertexBuffer(proxy);
        std::vector<uint8_t> data(4 * ringSize + 13);
        int32_t mismatches = 0;
        RunOrAbortOnDeadlock(
            [&] {
                for (uint32_t step = 0; step < ringSize / 2; ++step)
                {
                    char name[40] = {};
                    std::memset(name, 'n', step % 37);
                    writer.SetTextureName(TextureID(step), name);
                    // 1 to 4 ring lengths, a few bytes off a whole one.
                    const uint32_t size = (1 + step % 4) * ringSize - 8 + (step * 5) % 21;
                    for (uint32_t i = 0; i < size; ++i)
                        data[i] = uint8_t(i * 7 + step);
                    if (step % 2 == 0)
                        writer.UpdateBuffer(proxy, 0, 0, size, data.data(), 0);
                    else
                        writer.SetComputeBufferData(ComputeBufferID(step), data.data(), size);
                    writer.FinishRendering();
                    worker.WaitForReply();
                    if (step % 2 == 0)
                    {
                        GfxBuffer* real = ThreadedBuffer::Real(proxy);
                        const void* contents = device.BeginBufferWrite(real, 0, 0);
                        if (real->GetBufferSize() != size || contents == nullptr ||
                            std::memcmp(contents, data.data(), size) != 0)
                            ++mismatches;
                    }
                }
            },
            "streamed blocks through a small ring");
        EXPECT_EQ(mismatches, 0) << ringSize;
        EXPECT_FALSE(worker.HasQuit()) << "the render thread lost step in a ring of " << ringSize;
        const std::vector<std::string>& log = device.GetLog();
        const std::string lastCompute = "SetComputeBufferData(" + std::to_string(ringSize / 2 - 1) + ", ";
        EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                [&](const std::string& e) { return e.rfind(lastCompute, 0) == 0; }))
            << ringSize;
        writer.DeleteBuffer(proxy);
        writer.Quit();
        worker.WaitForReply();
        reader.join();
        worker.SetRealDevice(nullptr);
    }
}

// The render thread reads a program's parameters (their status first) for
// a draw while the main thread makes the same parameters ready for its
// next one: making ready parameters ready again writes nothing.
TEST(GpuProgramParametersThreads, MakingReadyParametersReadyAgainWritesNothingARenderThreadReads)
{
    GpuProgramParameters parameters;
    parameters.AddVectorParam(0, 0, 4, "_Color");
    parameters.MakeReady();
    std::atomic<bool> done{false};
    std::atomic<int32_t> notReady{0};
    std::thread renderThread([&] {
        while (!done.load())
            if (parameters.GetStatus() != GpuProgramParameters::kStatusReady)
                notReady.fetch_add(1);
    });
    for (int32_t i = 0; i < 20000; ++i)
        parameters.MakeReady();
    done.store(true);
    renderThread.join();
    EXPECT_EQ(notReady.load(), 0);
    EXPECT_EQ(parameters.GetStatus(), GpuProgramParameters::kStatusReady);
}
