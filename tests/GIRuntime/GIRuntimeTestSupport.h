#pragma once
// The runtime manager's fixture: a fresh global GI runtime per test, the
// recording device, lightmap and render settings in their context slots,
// GI data written by the GI data writer into the memory file system, and a
// scene mapping built per test; everything made in a test is destroyed
// and every slot emptied after it.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "tests/GIEnlighten/GIRuntimeTestSupport.h"
#include "tests/Lighting/LightingTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

namespace giruntime
{
using giruntimetest::MakeHash;

class GIRuntimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Before = LiveInstanceIDs();
        LogCapture::Clear();
        UseLightingTestDevice();
        GetFileSystem()->AcquireMemoryFileSystem();
        CleanupRealtimeGI();
        InitializeRealtimeGI();
        Runtime().SetProcessorCount(2);
        m_Settings = lighting_test::ProduceLoose<LightmapSettings>();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Settings);
    }
    void TearDown() override
    {
        CleanupRealtimeGI();
        InitializeRealtimeGI();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        DestroyObjectsCreatedSince(m_Before);
        DropLightingTestDevice();
    }

    static EnlightenRuntimeManager& Runtime() { return *GetEnlightenRuntimeManager(); }
    EnlightenSceneMapping& Mapping() { return m_Settings->GetEnlightenSceneMapping(); }

    // An atlas of the size; answers its index.
    int32_t AddAtlas(int32_t size, const Hash128& hash, int32_t firstSystem)
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = size;
        atlas.atlasHash = hash;
        atlas.firstSystemId = firstSystem;
        Mapping().m_SystemAtlases.push_back(atlas);
        return int32_t(Mapping().m_SystemAtlases.size()) - 1;
    }
    // A system of the atlas at the offset, its files written (one of them
    // skipped when named); input hash (i, 1), radiosity hash (i, 2).
    void AddSystem(uint64_t i, int32_t atlas, int32_t x, int32_t y, GIDataWriter::SyntheticSystem description = {},
                   const char* skip = nullptr)
    {
        EnlightenSystemInformation system;
        system.atlasIndex = atlas;
        system.atlasOffsetX = x;
        system.atlasOffsetY = y;
        system.inputSystemHash = InputHash(i);
        system.radiositySystemHash = RadiosityHash(i);
        system.rendererIndex = 0;
        system.rendererSize = 0;
        Mapping().m_Systems.push_back(system);
        giruntimetest::WriteSystem(m_Folder, RadiosityHash(i), description, InputHash(i), skip);
    }
    static Hash128 InputHash(uint64_t i) { return MakeHash(i, 1); }
    static Hash128 RadiosityHash(uint64_t i) { return MakeHash(i, 2); }

    void Sync() { Runtime().SyncWithScene(m_Folder); }

    LightmapSettings* m_Settings = nullptr;
    // A folder of the test's own: files of earlier tests never answer for it.
    const std::string m_Folder = "mem:/Levels/GI/Castle" + std::to_string(s_FolderCount++);
    static inline int s_FolderCount = 0;
    std::vector<InstanceID> m_Before;
};
} // namespace giruntime
