// The kit's worker thread, command ring and thread group under load: any
// split over threads gives the same texels, commands queued during a solve
// wait for the next one, saturation, a ring filled and wrapped many times,
// and shutdown that drains what is queued.
#include <gtest/gtest.h>

#include <thread>

#include "tests/GIKit/KitTestSupport.h"

namespace
{
using namespace Enlighten;
using namespace kittest;

class KitThreadStressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before a test body can allocate through the kit, so that the count in TearDown
        // covers the whole test.
        Geo::GeoInstallMemoryAllocator(&m_Allocator);
        PixelSystem::Reset();
    }
    void TearDown() override
    {
        PixelSystem::Reset();
        // The test's locals are gone by now, so a count above zero means that something the kit
        // allocated was not given back.
        EXPECT_EQ(m_Allocator.GetLiveAllocationCount(), 0);
        Geo::GeoUninstallMemoryAllocator();
    }

    static void WaitForSolves(const MultithreadCpuUpdateManager& manager, uint32_t count)
    {
        // The count only grows, so this waits for a total since the manager was made. There is no
        // timeout: a solve that never ends hangs the test.
        while (manager.GetCompletedSolveCount() < count)
            std::this_thread::yield();
    }

    Geo::AnsiAllocator m_Allocator;
    // As materials these give full albedo and no emission, so light in the output can only come
    // from the lights and the environment.
    const uint8_t m_White[4] = {255, 255, 255, 255};
    const uint8_t m_Black[4] = {0, 0, 0, 0};
};

TEST_F(KitThreadStressTest, OneTwoAndFourThreadsGiveTheSameTexelsAsTheWorkerAlone)
{
    GIDataWriter::SyntheticSystem large;
    large.pointsPerSide = 32; // 1,024 points over several pieces per phase
    SystemData data{large};
    const uint8_t albedo[4] = {200, 150, 100, 255};
    MaterialBuffers buffers(data, albedo, m_Black);
    // The reference result, solved without a thread group.
    const std::vector<uint8_t> alone = SolvedTexels(0, data, buffers);
    ASSERT_EQ(alone.size(), 32u * 32u * 4u);
    size_t lit = 0;
    // Starts at byte 3 and steps by 4, so it looks at the alpha bytes only. In RGBM an alpha of 0
    // decodes to black.
    for (size_t i = 3; i < alone.size(); i += 4)
        lit += alone[i] != 0 ? 1 : 0;
    EXPECT_EQ(lit, 32u * 32u) << "every texel lit";
    // The comparison is exact, with no tolerance, so the result must not depend on which thread
    // takes which piece.
    for (int32_t threads : {1, 2, 4})
        EXPECT_EQ(SolvedTexels(threads, data, buffers), alone) << threads << " threads";
}

TEST_F(KitThreadStressTest, ACommandQueuedDuringASolveTakesEffectOnTheNextOne)
{
    SystemData data{GIDataWriter::SyntheticSystem()};
    MaterialBuffers buffers(data, m_White, m_Black);
    auto* group = new PlainThreadGroup(2);
    UpdateManagerProperties properties;
    properties.m_ThreadGroup = group;
    {
        PixelManager manager(properties);
        AddSystem(manager, data, buffers, GeoGuid{0, 8});
        // Closed before the first Update, so the solve stops in its first phase however fast the
        // worker is.
        group->CloseGate();
        manager.Update();
        // Without this wait the worker might still be taking commands, and the light queued next
        // could get into solve 1.
        group->WaitForArrivals(1); // the first solve is under way, without lights
        ASSERT_TRUE(manager.EnqueueOrExecute(UpdateLightCommandGeneric<DirectionalLight>(
            MakeDirectional(0, -1, 0, 1, 1, 1), GeoGuid{1, 1}, true, true, 0, 1)));
        group->OpenGate();
        WaitForSolves(manager, 1);
        manager.Update(); // hands solve 1 over, asks for solve 2
        // The system keeps its texture, so this pointer shows the new bytes after the next
        // hand-over.
        const uint8_t* texel = PixelSystem::s_Textures[0]->m_Updater.Texel(0, 0);
        EXPECT_EQ(texel[3], 0) << "solve 1 ran before the light arrived";
        WaitForSolves(manager, 2);
        manager.Update();
        EXPECT_GT(texel[3], 0) << "solve 2 has the light";
        const auto labels = group->Labels();
        // Checked before the two entries are read. A solve enters the group once for input
        // lighting and then for the solvers, in that order.
        ASSERT_GE(labels.size(), 2u);
        EXPECT_STREQ(labels[0], "Enlighten Input Lighting");
        EXPECT_STREQ(labels[1], "Enlighten Solvers");
    }
    // Readable after the manager is gone because Release only sets a flag. The test therefore
    // deletes the group itself.
    EXPECT_TRUE(group->m_Released) << "the worker releases the group it owns";
    EXPECT_EQ(group->m_Created, 1);
    delete group;
}

TEST_F(KitThreadStressTest, TheWorkerIsSaturatedWhileTwoUpdatesWaitAndFreeAfterASolve)
{
    SystemData data{GIDataWriter::SyntheticSystem()};
    MaterialBuffers buffers(data, m_White, m_Black);
    auto* group = new PlainThreadGroup(2);
    UpdateManagerProperties properties;
    properties.m_ThreadGroup = group;
    {
        PixelManager manager(properties);
        AddSystem(manager, data, buffers, GeoGuid{0, 8});
        group->CloseGate();
        manager.Update();
        group->WaitForArrivals(1);
        // The first update is already being solved, so none is waiting. The second makes one
        // waiting, and the third makes two, which is the limit.
        EXPECT_FALSE(manager.IsWorkerSaturated());
        manager.Update();
        EXPECT_FALSE(manager.IsWorkerSaturated()) << "one update waiting";
        manager.Update();
        EXPECT_TRUE(manager.IsWorkerSaturated()) << "three updates unsolved";
        // Asked again to show that the query itself changes nothing.
        EXPECT_TRUE(manager.IsWorkerSaturated());
        group->OpenGate();
        // With the gate open the worker gets through the waiting updates; the loop ends once it
        // can accept more.
        while (manager.IsWorkerSaturated())
            std::this_thread::yield();
        EXPECT_GE(manager.GetCompletedSolveCount(), 1u);
        manager.FlushCommands();
    }
    delete group;
}

TEST_F(KitThreadStressTest, ARingFilledAndWrappedManyTimesLosesNoCommand)
{
    SystemData data{GIDataWriter::SyntheticSystem()};
    MaterialBuffers buffers(data, m_White, m_Black);
    auto* group = new PlainThreadGroup(3);
    UpdateManagerProperties properties;
    properties.m_ThreadGroup = group;
    // Six faces of 8 x 8 texels, 384 in all, matching the size of 8 passed to
    // EnqueueSetEnvironment.
    std::vector<Geo::v128> cube(8 * 8 * 6, Geo::v128{0.1f, 0.1f, 0.1f, 1.0f});
    {
        PixelManager manager(properties);
        AddSystem(manager, data, buffers, GeoGuid{0, 8});
        const int32_t lights = 6000; // ~0.8 MB of records through a 64 KB ring
        for (int32_t i = 0; i < lights; ++i)
        {
            ASSERT_TRUE(manager.EnqueueOrExecute(UpdateLightCommandGeneric<DirectionalLight>(
                MakeDirectional(0, -1, 0, 0.001f, 0.001f, 0.001f), GeoGuid{1, uint64_t(i)}, true, true, 0, 1)));
            // Happens at 0, 500 and so on up to 5500: twelve times a larger record and a solve are
            // mixed in with the small light records.
            if (i % 500 == 0)
            {
                ASSERT_TRUE(manager.EnqueueSetEnvironment(GeoGuid{0, 8}, 8, cube.data()));
                manager.Update();
            }
            // Each odd step removes the light added just before it: step 1 removes light 0, step 3
            // removes light 2. The 3,000 lights with odd numbers remain, so one lost add or remove
            // changes the final count.
            if (i % 2 == 1)
            {
                ASSERT_TRUE(manager.EnqueueRemoveLight(GeoGuid{1, uint64_t(i - 1)}));
            }
        }
        // Needed before the count is read, since queued commands would otherwise still be changing
        // it.
        manager.FlushCommands();
        EXPECT_EQ(manager.GetWorker()->GetLightCount(), size_t(lights / 2));
        // Nobody waits for this one, so the manager can be destroyed while a solve is still to be
        // done.
        manager.Update();
    }
    delete group;
}

TEST_F(KitThreadStressTest, AlbedoBuffersRewrittenAfterAFlushWhileTheWorkerSolves)
{
    GIDataWriter::SyntheticSystem large;
    large.pointsPerSide = 16;
    SystemData data{large};
    MaterialBuffers buffers(data, m_White, m_Black);
    auto* group = new PlainThreadGroup(3);
    UpdateManagerProperties properties;
    properties.m_ThreadGroup = group;
    {
        PixelManager manager(properties);
        AddSystem(manager, data, buffers, GeoGuid{0, 8});
        manager.EnqueueOrExecute(UpdateLightCommandGeneric<DirectionalLight>(MakeDirectional(0, -1, 0, 1, 1, 1),
                                                                            GeoGuid{1, 1}, true, true, 0, 1));
        // The texel differs in each round: red goes from 1 to 100 while green falls from 254 to
        // 155.
        for (uint8_t round = 1; round <= 100; ++round)
        {
            manager.Update(); // a solve starts over the system
            // The buffers the kit was handed: drained first, then rewritten.
            manager.FlushCommands();
            uint8_t texel[4] = {round, uint8_t(255 - round), 0, 255};
            InputTextureSamplerParameters texture{texel, 0, 1, 1, 4};
            ASSERT_TRUE(InitialiseAlbedoBufferFromTexture(buffers.workspace, data.materials, &texture, 1, buffers.albedo));
            // Sends the same pointers again, so the system is told of the new contents through the
            // queue.
            manager.EnqueueOrExecute(SetParameterCommand<BaseSystem, SystemAlbedoData>(
                data.core->m_Header.m_Guid, buffers.AlbedoData(), &BaseSystem::SetAlbedoData));
        }
        manager.FlushCommands();
    }
    delete group;
}

TEST_F(KitThreadStressTest, StoppingDrainsWhatWasQueuedDuringASolveAndSystemsGoOnTheWorker)
{
    SystemData data{GIDataWriter::SyntheticSystem()};
    MaterialBuffers buffers(data, m_White, m_Black);
    auto* group = new PlainThreadGroup(4);
    UpdateManagerProperties properties;
    properties.m_ThreadGroup = group;
    // Held by pointer so that it can be stopped, questioned and then destroyed as separate steps.
    auto manager = std::make_unique<PixelManager>(properties);
    AddSystem(*manager, data, buffers, GeoGuid{0, 8});
    group->CloseGate();
    manager->Update();
    group->WaitForArrivals(1);
    // Each light has its own GUID, so a count of exactly 300 shows that none was dropped or
    // merged.
    for (int32_t i = 0; i < 300; ++i)
        ASSERT_TRUE(manager->EnqueueOrExecute(UpdateLightCommandGeneric<DirectionalLight>(
            MakeDirectional(0, -1, 0, 1, 1, 1), GeoGuid{2, uint64_t(i)}, true, true, 0, 1)));
    // Queued behind the lights, so it is carried out only if the drain reaches the end of the
    // queue.
    ASSERT_TRUE(manager->EnqueueRemoveSystem(data.core->m_Header.m_Guid));
    manager->Update(); // a further solve asked for, never run
    // The solve under way may end only once the stop is asked for: were the
    // gate opened first, the worker would rightly take the further solve.
    std::thread opener([&manager, group] {
        while (!manager->IsStopRequested())
            std::this_thread::yield();
        group->OpenGate();
    });
    // Blocks until the solve under way has ended, and that solve is held at the gate. The gate
    // must therefore be opened from another thread.
    manager->StopWorker();
    // The opener uses the manager by reference, so it must have ended before the reset below.
    opener.join();
    // With the worker stopped nothing is queued any more, and its state can be read from this
    // thread.
    EXPECT_FALSE(manager->QueuesCommands());
    EXPECT_EQ(manager->GetWorker()->GetLightCount(), 300u);
    EXPECT_EQ(manager->GetWorker()->GetSystemCount(), 0u);
    EXPECT_EQ(manager->GetCompletedSolveCount(), 1u);
    manager.reset();
    delete group;
}
} // namespace
