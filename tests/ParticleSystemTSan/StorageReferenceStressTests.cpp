// The last two references of a storage dropped on two threads at once: the
// storage is destroyed exactly once, by whichever release reached zero.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

TEST(ParticleStorageReferences, ConcurrentLastReleasesDestroyEachStorageOnce)
{
    constexpr int kStorages = 1000;
    std::vector<ParticleSystemParticles*> storages;
    for (int i = 0; i < kStorages; ++i)
    {
        ParticleSystemParticles* p = TAVIX_NEW(ParticleSystemParticles, kMemParticles)();
        p->Resize(4);
        p->AddReference(); // the system's and one geometry job's
        storages.push_back(p);
    }
    std::atomic<int> destroyed{0};
    std::atomic<bool> go{false};
    auto release = [&] {
        while (!go.load(std::memory_order_acquire))
            std::this_thread::yield();
        for (ParticleSystemParticles* p : storages)
            if (p->ReleaseReference())
            {
                TAVIX_DELETE(p, kMemParticles);
                destroyed.fetch_add(1);
            }
    };
    std::thread a(release), b(release);
    go.store(true, std::memory_order_release);
    a.join();
    b.join();
    EXPECT_EQ(kStorages, destroyed.load());
}
