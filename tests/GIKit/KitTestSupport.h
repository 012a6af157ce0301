/*
 * Runs the kit's CPU solve inside a test and lets the test see and time it. SystemData builds a
 * system in memory, MaterialBuffers derives its albedo and emissive buffers, and AddSystem hands
 * both to a PixelManager, whose systems write into plain pixel buffers. Tests reach those buffers
 * through PixelSystem's static records, so they call Reset between runs, once no system uses them
 * any more. PlainThreadGroup runs the phases and can hold the worker at its gate, which fixes what
 * has happened at a given moment. Data, buffers and thread group must outlive the manager.
 */
#pragma once
// Shared by the kit's tests and stress tests: a synthetic system read back
// from the writer's files, output textures over plain pixel buffers, a
// thread group of plain threads that can hold its phases at a gate, and
// RGBM decoding.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/GI/Kit/EnlightenKit.h"
#include "tools/GIData/GIDataReadBack.h"
#include "tools/GIData/GIDataWriter.h"

namespace kittest
{
// Alpha is a multiplier shared by the three colour channels, with 5 as the largest value. Alpha
// 255 and channel 51 give 5 * 1 * 0.2 = 1.0; alpha 0 gives 0 whatever the colour bytes hold.
inline float DecodeRGBM(const uint8_t* texel, int channel)
{
    return 5.0f * (texel[3] / 255.0f) * (texel[channel] / 255.0f);
}

// One RGBM step at the texel's alpha: the decode's quantum.
inline float RGBMStep(const uint8_t* texel)
{
    // At alpha 255 this is 5 / 255, about 0.0196, and it shrinks with alpha, so a tolerance must
    // be taken from the texel compared.
    return 5.0f * (texel[3] / 255.0f) / 255.0f;
}

class PixelUpdater final : public Enlighten::IGpuTextureUpdater
{
public:
    // Each row has 8 spare bytes, so a writer that takes width * 4 for the pitch puts every row
    // after the first in the wrong place. With width 4 the pitch is 24 and texel (1, 2) starts at
    // byte 2 * 24 + 4 = 52. The 0xCD fill makes bytes nobody wrote recognisable.
    PixelUpdater(int32_t width, int32_t height, bool nullPixels)
        : m_Pitch(width * 4 + 8), m_Pixels(size_t(m_Pitch) * size_t(height), 0xCD), m_Null(nullPixels)
    {
    }
    void Release() override {}
    // In the null case the buffer still exists behind the null pointer, so a test can look at it
    // through Texel.
    void* GetTextureData() override { return m_Null ? nullptr : m_Pixels.data(); }
    int32_t GetRowPitch() override { return m_Pitch; }
    int32_t GetSlicePitch() override { return 0; }
    int32_t GetDepth() override { return 1; }
    void EndUpdate() override {}
    void BeginUpdate() override {}
    void Prepare() override {}
    void Commit() override {}
    bool IsOfKind(int32_t kind) override { return kind == Enlighten::kOutputTextureKind; }
    const uint8_t* Texel(int32_t x, int32_t y) const { return m_Pixels.data() + size_t(y) * size_t(m_Pitch) + size_t(x) * 4; }

    // Must stay declared before m_Pixels, whose size is computed from it during construction.
    int32_t m_Pitch;
    std::vector<uint8_t> m_Pixels;
    bool m_Null;
};

class PixelTexture final : public Enlighten::IGpuTexture
{
public:
    PixelTexture(int32_t width, int32_t height, bool nullPixels) : m_Updater(width, height, nullPixels) {}
    // Only notes the call. The shared pointers in PixelSystem decide when the object dies, so its
    // pixels can be read after the release.
    void Release() override { m_Released = true; }
    Enlighten::IGpuTextureUpdater* GetTextureUpdater() override { return &m_Updater; }
    PixelUpdater m_Updater;
    bool m_Released = false;
};

// A system whose outputs land in test-owned pixel buffers.
class PixelSystem final : public Enlighten::CpuSystem
{
public:
    explicit PixelSystem(const Enlighten::SystemCreateInfo& info) : CpuSystem(info) {}
    ~PixelSystem() override
    {
        // This body runs before the base destructor, which then finds null pointers instead of
        // textures it doesn't own. The loop variable has to be a reference, or only copies would
        // be cleared.
        for (auto& texture : m_OutputTextures)
            texture = nullptr; // owned by the record below
    }
    // The allocator argument is ignored. The index must be 0 or 1, the slots of s_Textures. The
    // raw pointer returned stays valid when a later system takes over the slot, because
    // s_AllTextures holds a second reference.
    Enlighten::IGpuTexture* CreateOutputTexture(Enlighten::IGpuTextureAllocator*, int32_t index, int32_t kind) override
    {
        EXPECT_EQ(kind, Enlighten::kOutputTextureKind);
        auto texture = std::make_shared<PixelTexture>(GetOutputWidth(), GetOutputHeight(), s_NullPixels);
        s_Textures[index] = texture;
        s_AllTextures.push_back(texture);
        return texture.get();
    }
    void OnOutputsWritten() override
    {
        ++s_HookCalls;
        for (int i = 0; i < 2; ++i)
        {
            // Each flag is counted and then cleared, so a later call counts an output only if it
            // was written again.
            if (m_OutputWritten[i])
                ++s_WrittenCount[i];
            m_OutputWritten[i] = 0;
        }
    }
    // The latest system's, and every one made (kept alive until Reset).
    static inline std::shared_ptr<PixelTexture> s_Textures[2];
    static inline std::vector<std::shared_ptr<PixelTexture>> s_AllTextures;
    static inline int s_HookCalls = 0;
    static inline int s_WrittenCount[2] = {0, 0};
    // Read when a texture is created, so it has to be set before the system makes its outputs;
    // changing it later leaves existing textures as they are.
    static inline bool s_NullPixels = false;
    // Drops the last references the records hold, so raw texture pointers given out earlier end
    // here. Call it after the systems are gone.
    static void Reset()
    {
        s_Textures[0].reset();
        s_Textures[1].reset();
        s_AllTextures.clear();
        s_HookCalls = 0;
        s_WrittenCount[0] = s_WrittenCount[1] = 0;
        s_NullPixels = false;
    }
};

// Plain threads; with the gate closed every Execute waits at it (after
// saying it arrived) until the gate opens.
class PlainThreadGroup final : public Enlighten::IThreadGroup
{
public:
    explicit PlainThreadGroup(int32_t count) : m_Count(count) {}
    ~PlainThreadGroup() override { DestroyThreads(); }
    void Release() override { m_Released = true; }
    void CreateThreads() override
    {
        // The old threads are joined before m_Quit is cleared. In the other order a thread that
        // had not yet seen the flag would go back to sleep and its join would never return.
        DestroyThreads();
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = false;
        // The new threads start while the lock is held and wait in Run for the mutex until this
        // function leaves.
        for (int32_t i = 0; i < m_Count; ++i)
            m_Threads.emplace_back([this, i] { Run(i); });
        ++m_Created;
    }
    // Sets the flag under the lock but joins without it, since a waking thread needs the mutex to
    // see the flag. With no threads left it does nothing, so the destructor can follow an explicit
    // call.
    void DestroyThreads() override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
        m_Threads.clear();
    }
    int32_t GetNumThreads() const override { return m_Count; }
    // Blocks the caller through the whole phase: it records the arrival, waits at the gate,
    // publishes the tasks and waits for the last thread. The array needs one entry per thread, and
    // only one Execute may run at a time, as the round's state is shared.
    void Execute(Enlighten::TaskProcessor* tasks, const char* label) override
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Labels.push_back(label);
        // Counted before the gate wait, so WaitForArrivals returns while this call is still held.
        ++m_Arrivals;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_GateOpen; });
        m_Tasks = tasks;
        m_Remaining = m_Count;
        // Tasks, count and round change under one lock. A thread that sees the new round therefore
        // sees its tasks too.
        ++m_Round;
        m_Wake.notify_all();
        // Each thread has finished its steps by the time this returns, so the caller may reuse or
        // drop the task array.
        m_Changed.wait(lock, [this] { return m_Remaining == 0; });
        m_Tasks = nullptr;
    }

    void CloseGate()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Holds back only calls that have not passed the gate; a phase already running goes on to
        // its end.
        m_GateOpen = false;
    }
    void OpenGate()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_GateOpen = true;
        }
        m_Changed.notify_all();
    }
    // Waits until Execute was entered that many times in all.
    void WaitForArrivals(int count)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The count runs from construction and is never reset, so a second wait needs the total,
        // not the number of new arrivals.
        m_Changed.wait(lock, [&] { return m_Arrivals >= count; });
    }
    int Arrivals()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Arrivals;
    }
    std::vector<const char*> Labels()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Returns a copy of the list, but the strings themselves are the caller's pointers and
        // must still exist when read.
        return m_Labels;
    }

    bool m_Released = false;
    int m_Created = 0;

private:
    void Run(int32_t index)
    {
        // The last round this thread took. Comparing numbers instead of a flag makes each thread
        // run once per round: after round 1 a quick thread sleeps until m_Round is 2, even if
        // others still work on round 1.
        uint64_t seen = 0;
        for (;;)
        {
            Enlighten::TaskProcessor task;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [&] { return m_Quit || m_Round != seen; });
                // Checked before the round, so a stopping thread takes no further task.
                if (m_Quit)
                    return;
                seen = m_Round;
                // Copied under the lock so that the steps below run without it and the threads can
                // work side by side.
                task = m_Tasks[index];
            }
            while (Enlighten::ExecuteTaskStep(task.m_Worker, task.m_ThreadIndex))
            {
            }
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // The last thread to get here brings the count to 0 and lets Execute return.
                --m_Remaining;
            }
            m_Changed.notify_all();
        }
    }

    int32_t m_Count;
    std::vector<std::thread> m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    // Shared by waits for the gate, for arrivals and for the end of a round, so it is signalled
    // with notify_all: waking a single waiter could pick the wrong one.
    std::condition_variable m_Changed;
    Enlighten::TaskProcessor* m_Tasks = nullptr;
    int32_t m_Remaining = 0;
    uint64_t m_Round = 0;
    int m_Arrivals = 0;
    bool m_GateOpen = true;
    bool m_Quit = false;
    std::vector<const char*> m_Labels;
};

// The manager making PixelSystems.
class PixelManager final : public Enlighten::MultithreadCpuUpdateManager
{
public:
    explicit PixelManager(const Enlighten::UpdateManagerProperties& properties) : MultithreadCpuUpdateManager(properties) {}

protected:
    Enlighten::CpuSystem* CreateCpuSystem(const Enlighten::SystemCreateInfo& info) override
    {
        // Allocates by the derived class's size and constructs in place, so the system sits in
        // memory from the kit's allocation macro.
        void* memory = GEO_ALIGNED_MALLOC(sizeof(PixelSystem), 8, "PixelSystem");
        return new (memory) PixelSystem(info);
    }
};

// A synthetic system's data read back from the writer's bytes.
struct SystemData
{
    // The four byte arrays end with this constructor. Only the read-back objects stay, and the
    // destructor frees them.
    explicit SystemData(const GIDataWriter::SyntheticSystem& description) : synthetic(description)
    {
        const auto iws = GIDataWriter::WriteInputWorkspace(description);
        const auto rsc = GIDataWriter::WriteRadiosityCore(description);
        const auto caw = GIDataWriter::WriteMaterialData(description);
        const auto vis = GIDataWriter::WriteVisibility(description);
        workspace = GIDataWriter::ReadBackInputWorkspace(iws.data(), iws.size());
        core = GIDataWriter::ReadBackRadiosityCore(rsc.data(), rsc.size());
        materials = GIDataWriter::ReadBackMaterialData(caw.data(), caw.size());
        visibility = GIDataWriter::ReadBackVisibility(vis.data(), vis.size(), nullptr);
    }
    ~SystemData()
    {
        GIDataWriter::FreeReadBack(workspace);
        GIDataWriter::FreeReadBack(core);
        GIDataWriter::FreeReadBack(materials);
        GIDataWriter::FreeReadBackVisibility(visibility);
    }
    // A copy would hold the same four pointers and free them a second time.
    SystemData(const SystemData&) = delete;
    SystemData& operator=(const SystemData&) = delete;

    GIDataWriter::SyntheticSystem synthetic;
    Enlighten::InputWorkspace* workspace = nullptr;
    Enlighten::RadSystemCore* core = nullptr;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* materials = nullptr;
    void* visibility = nullptr;
};

// Albedo and emissive buffers of uniform colours, made through the kit's
// material functions from one-texel textures.
struct MaterialBuffers
{
    MaterialBuffers(const SystemData& data, const uint8_t albedoTexel[4], const uint8_t emissionTexel[4])
    {
        using namespace Enlighten;
        // The 16 extra bytes leave room for Aligned to move the start forward by up to 15.
        workspaceMemory.resize(CalcDynamicMaterialWorkspaceSize(data.materials) + 16);
        albedoMemory.resize(CalcAlbedoBufferSize(data.workspace) + 16);
        emissiveMemory.resize(CalcEmissiveBufferSize(data.workspace) + 16);
        workspace = CreateDynamicMaterialWorkspace(data.materials, Aligned(workspaceMemory));
        albedo = CreateAlbedoBuffer(data.workspace, Aligned(albedoMemory));
        emissive = CreateEmissiveBuffer(data.workspace, Aligned(emissiveMemory));
        // The texels are copied into members, so the caller's arrays need not outlive the
        // constructor.
        std::memcpy(albedoPixel, albedoTexel, 4);
        std::memcpy(emissionPixel, emissionTexel, 4);
        InputTextureSamplerParameters a{albedoPixel, 0, 1, 1, 4};
        InputTextureSamplerParameters e{emissionPixel, 0, 1, 1, 4};
        EXPECT_TRUE(InitialiseAlbedoBufferFromTexture(workspace, data.materials, &a, 1, albedo));
        EXPECT_TRUE(InitialiseEmissiveBufferFromTexture(workspace, data.materials, &e, 1, emissive, 97.0f));
    }
    static void* Aligned(std::vector<uint8_t>& memory)
    {
        // Rounds up to a multiple of 16: an address ending in 0x08 moves to 0x10, one already
        // aligned stays. The vectors must not be resized afterwards, as the kit's objects lie
        // inside them.
        return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(memory.data()) + 15) & ~uintptr_t(15));
    }
    // Passes pointers only, so this object must live as long as a system uses the result.
    Enlighten::SystemAlbedoData AlbedoData() const
    {
        Enlighten::SystemAlbedoData d;
        d.m_AlbedoBuffer = albedo;
        d.m_EmissiveBuffer = emissive;
        return d;
    }

    std::vector<uint8_t> workspaceMemory, albedoMemory, emissiveMemory;
    Enlighten::DynamicMaterialWorkspace* workspace = nullptr;
    Enlighten::AlbedoBuffer* albedo = nullptr;
    Enlighten::EmissiveBuffer* emissive = nullptr;
    uint8_t albedoPixel[4];
    uint8_t emissionPixel[4];
};

inline Enlighten::DirectionalLight MakeDirectional(float dx, float dy, float dz, float r, float g, float b)
{
    Enlighten::DirectionalLight light;
    light.m_Direction = Geo::v128{dx, dy, dz, 0.0f};
    light.m_Colour = Geo::v128{r, g, b, 1.0f};
    return light;
}

// Makes a grey light, with one intensity for all three channels. Only the pointer to the falloff
// table is stored.
inline Enlighten::PointLight MakePoint(float x, float y, float z, float range, float intensity,
                                       const Enlighten::LightFalloffTable* table)
{
    Enlighten::PointLight light;
    light.m_Position = Geo::v128{x, y, z, 1.0f};
    light.m_Colour = Geo::v128{intensity, intensity, intensity, 1.0f};
    light.m_Radius = range;
    light.m_FalloffTable = table;
    return light;
}

// Adds a system (albedo from the buffers, environment GUID) to the
// manager and marks it for every solve.
inline Enlighten::CpuSystem* AddSystem(Enlighten::MultithreadCpuUpdateManager& manager, const SystemData& data,
                                       const MaterialBuffers& buffers, const Geo::GeoGuid& environment)
{
    using namespace Enlighten;
    CpuSystem* system = manager.AllocateSystem(data.core, data.workspace, data.visibility, 1);
    EXPECT_NE(system, nullptr);
    EXPECT_TRUE(manager.EnqueueAddSystem(system));
    // The parameter commands find their system by the core's GUID, so they are sent after the add.
    manager.EnqueueOrExecute(SetParameterCommand<BaseSystem, GeoGuid>(data.core->m_Header.m_Guid, environment,
                                                                      &BaseSystem::SetEnvironmentGuid));
    manager.EnqueueOrExecute(SetParameterCommand<BaseSystem, SystemAlbedoData>(
        data.core->m_Header.m_Guid, buffers.AlbedoData(), &BaseSystem::SetAlbedoData));
    manager.EnqueueSetUpdateCounterForAll(-1);
    return system;
}

// The irradiance bytes a manager of the group's thread count writes for
// the system lit by two lights, after one threaded solve.
inline std::vector<uint8_t> SolvedTexels(int32_t threads, const SystemData& data, const MaterialBuffers& buffers)
{
    using namespace Enlighten;
    PixelSystem::Reset();
    // Zero threads means no group at all: the worker does the solve alone.
    PlainThreadGroup* group = threads > 0 ? new PlainThreadGroup(threads) : nullptr;
    UpdateManagerProperties properties;
    properties.m_ThreadGroup = group;
    std::vector<uint8_t> texels;
    {
        PixelManager manager(properties);
        AddSystem(manager, data, buffers, GeoGuid{0, 8});
        LightFalloffTable table;
        SetDefaultFalloffTable(table);
        manager.EnqueueOrExecute(UpdateLightCommandGeneric<DirectionalLight>(MakeDirectional(0.3f, -1.0f, 0.2f, 1, 0.5f, 0.25f),
                                                                            GeoGuid{9, 1}, true, true, 0, 1));
        manager.EnqueueOrExecute(UpdateLightCommandGeneric<PointLight>(MakePoint(0.2f, 0.5f, -0.1f, 3.0f, 2.0f, &table),
                                                                      GeoGuid{9, 2}, false, true, 0, 1));
        manager.Update();
        // Update only asks for the solve; the second Update below is what brings its result into
        // the pixel buffers.
        while (manager.GetCompletedSolveCount() < 1)
            std::this_thread::yield();
        manager.Update(); // hands the solve over
        const PixelUpdater& pixels = PixelSystem::s_Textures[0]->m_Updater;
        // Copies row by row through Texel to leave out the pitch padding. At 32 points a side, 128
        // of each row's 136 bytes are taken, so results compare byte for byte.
        for (int32_t y = 0; y < data.synthetic.pointsPerSide; ++y)
            texels.insert(texels.end(), pixels.Texel(0, y), pixels.Texel(0, y) + data.synthetic.pointsPerSide * 4);
    }
    // Deleted only after the manager's scope has closed, since the worker uses the group until
    // then.
    delete group;
    PixelSystem::Reset();
    return texels;
}
} // namespace kittest
