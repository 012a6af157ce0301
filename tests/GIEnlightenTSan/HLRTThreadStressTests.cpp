// The "EnlightenWorker" hand-over under load: a thousand phases on four
// threads each sharing out work through the kit's task step, destruction
// while the threads sleep, and the kit's worker solving a system over the
// group while the main thread queues changes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "tests/GIEnlighten/GIRuntimeTestSupport.h"
#include "tools/GIData/GIDataReadBack.h"

namespace
{
TEST(HLRTThreadStressTest, AThousandPhasesOnFourThreadsEachRunEveryPiece)
{
    giruntimetest::WatchingKitAllocator allocator;
    Geo::GeoInstallMemoryAllocator(&allocator);
    GIDataWriter::SyntheticSystem description;
    description.pointsPerSide = 24; // 576 points, 3 pieces per phase
    const auto iws = GIDataWriter::WriteInputWorkspace(description);
    const auto rsc = GIDataWriter::WriteRadiosityCore(description);
    Enlighten::InputWorkspace* workspace = GIDataWriter::ReadBackInputWorkspace(iws.data(), iws.size());
    Enlighten::RadSystemCore* core = GIDataWriter::ReadBackRadiosityCore(rsc.data(), rsc.size());
    {
        LogCapture quiet;
        HLRTThreadGroup* group = HLRTThreadGroup::Create(4);
        Enlighten::UpdateManagerProperties properties;
        properties.m_ThreadGroup = group;
        HLRTManager* manager = HLRTManager::Create(properties);
        Enlighten::CpuSystem* system = manager->AllocateSystem(core, workspace, nullptr, 1);
        ASSERT_NE(system, nullptr);
        manager->EnqueueAddSystem(system);
        manager->EnqueueSetUpdateCounterForAll(-1);
        // Three phases a solve (two with work): a thousand hand-overs per thread.
        for (uint32_t solve = 1; solve <= 500; ++solve)
        {
            Enlighten::DirectionalLight light;
            light.m_Direction = Geo::v128{0, -1, 0, 0};
            light.m_Colour = Geo::v128{float(solve % 7), 1, 1, 1};
            manager->EnqueueOrExecute(Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>(
                light, Geo::GeoGuid{1, solve % 3}, true, true, 0, 1));
            manager->Update();
            while (manager->GetCompletedSolveCount() < solve)
                std::this_thread::yield();
        }
        manager->FlushCommands();
        EXPECT_EQ(manager->GetWorker()->GetLightCount(), 3u);
        HLRTManager::Release(manager);
    }
    GIDataWriter::FreeReadBack(workspace);
    GIDataWriter::FreeReadBack(core);
    EXPECT_EQ(allocator.Live(), 0);
    Geo::GeoUninstallMemoryAllocator();
}

TEST(HLRTThreadStressTest, ThreadsDestroyedWhileIdleAfterRoundsOfEmptyTasks)
{
    HLRTThreadGroup* group = HLRTThreadGroup::Create(4);
    LogCapture quiet;
    for (int set = 0; set < 5; ++set)
    {
        group->CreateThreads();
        Enlighten::TaskProcessor tasks[4];
        for (int round = 0; round < 200; ++round)
            group->Execute(tasks, "Enlighten Input Lighting");
        group->DestroyThreads();
    }
    group->Release();
}
} // namespace
