/*
 * Holds the state of GI systems and probe sets. Construction keeps pointers to the caller's data;
 * Initialise then checks that data and sizes the solver arrays. CreateOutputTextures reads flags
 * that Initialise fills in, and WriteOutputs copies m_Published into those textures, so the three
 * run in that order.
 */
#include "Runtime/GI/Kit/CpuSystem.h"

#include <cstring>

#include "Runtime/GI/Kit/GeoMemory.h"

namespace Enlighten
{
BaseSystem::BaseSystem(const SystemCreateInfo& info) : m_Info(info)
{
    if (info.m_RadSystemCore != nullptr)
        m_SystemGuid = info.m_RadSystemCore->m_Header.m_Guid;
}

BaseSystem::~BaseSystem() = default;

void BaseSystem::Release()
{
    // The destructor is virtual, so a CpuSystem drops its textures here before the memory goes.
    // Nothing may touch the object afterwards.
    this->~BaseSystem();
    GEO_ALIGNED_FREE(this, "BaseSystem this");
}

bool BaseSystem::Initialise()
{
    if (!GetRadSystemCoreView(m_Info.m_RadSystemCore, m_Core) || !GetInputWorkspaceView(m_Info.m_InputWorkspace, m_Input))
        return false;
    const uint64_t texels = uint64_t(m_Core.outputWidth) * uint64_t(m_Core.outputHeight);
    // The core view has already refused values below -1, so this adds the upper bound: with 100
    // points, -1 to 99 pass and 100 fails.
    for (uint64_t i = 0; i < texels; ++i)
        if (m_Core.texelPoints[i] >= int64_t(m_Input.pointCount))
            return false;
    if (m_Info.m_VisibilityData != nullptr)
    {
        uint32_t header[2];
        std::memcpy(header, m_Info.m_VisibilityData, 8);
        if (header[0] != kVisibilityTag || header[1] != m_Input.pointCount)
            return false;
    }
    const size_t points = m_Input.pointCount;
    const size_t bytes = size_t(texels) * 4;
    // Without directional output the second pair of arrays stays empty, which WriteOutputs takes
    // as nothing to copy.
    const int outputs = HasDirectionalOutput() ? 2 : 1;
    if (!m_Albedo.resize(points) || !m_Emission.resize(points) || !m_Lit.resize(points) || !m_LitDirection.resize(points))
        return false;
    for (int i = 0; i < outputs; ++i)
        if (!m_Solved[i].resize(bytes) || !m_Published[i].resize(bytes))
            return false;
    return true;
}

void BaseSystem::SetEnvironmentGuid(const GeoGuid& guid)
{
    if (guid == m_EnvironmentGuid)
        return;
    m_EnvironmentGuid = guid;
    // Only a changed GUID gets here, and a counter already running keeps its value.
    if (m_UpdateCounter == 0)
        m_UpdateCounter = 1;
}

CpuSystem::CpuSystem(const SystemCreateInfo& info) : BaseSystem(info) {}

CpuSystem::~CpuSystem()
{
    for (IGpuTexture*& texture : m_OutputTextures)
    {
        if (texture != nullptr)
            texture->Release();
        texture = nullptr;
    }
}

IGpuTexture* CpuSystem::CreateOutputTexture(IGpuTextureAllocator*, int32_t, int32_t)
{
    // With no texture the slot stays null and WriteOutputs passes over it.
    return nullptr;
}

void CpuSystem::OnOutputsWritten() {}

void CpuSystem::CreateOutputTextures(IGpuTextureAllocator* allocator)
{
    m_OutputTextures[kOutputIrradiance] = CreateOutputTexture(allocator, kOutputIrradiance, kOutputTextureKind);
    if (HasDirectionalOutput())
        m_OutputTextures[kOutputDirectional] = CreateOutputTexture(allocator, kOutputDirectional, kOutputTextureKind);
}

void CpuSystem::WriteOutputs()
{
    const size_t rowBytes = size_t(GetOutputWidth()) * 4;
    // Only the first two of the kOutputCount slots have solver data behind them.
    for (int32_t i = 0; i < 2; ++i)
    {
        IGpuTexture* texture = m_OutputTextures[i];
        IGpuTextureUpdater* updater = texture != nullptr ? texture->GetTextureUpdater() : nullptr;
        if (updater == nullptr || m_Published[i].empty())
            continue;
        uint8_t* pixels = static_cast<uint8_t*>(updater->GetTextureData());
        const int32_t pitch = updater->GetRowPitch();
        if (pixels == nullptr || pitch < int32_t(rowBytes))
            continue;
        // Copied row by row because the texture's pitch may exceed the packed row: at width 64 a
        // row is 256 bytes, and with a pitch of 512 row 2 goes from offset 512 to offset 1024.
        for (int32_t y = 0; y < GetOutputHeight(); ++y)
            std::memcpy(pixels + size_t(y) * size_t(pitch), m_Published[i].data() + size_t(y) * rowBytes, rowBytes);
        m_OutputWritten[i] = 1;
    }
}

BaseProbeSet::BaseProbeSet(const RadProbeSetCore* core, const Geo::v128* positions, uint32_t, float* output,
                           const GeoGuid& guid)
    : m_ProbeSetCore(core), m_Positions(positions), m_Output(output), m_Guid(guid)
{
}

BaseProbeSet::~BaseProbeSet() = default;

void BaseProbeSet::Release()
{
    this->~BaseProbeSet();
    GEO_ALIGNED_FREE(this, "BaseProbeSet this");
}

bool BaseProbeSet::Initialise(uint32_t positionCount)
{
    // The view is filled first, so the count is compared with the core's own. Null positions pass
    // only for a set of no probes.
    if (!GetProbeSetCoreView(m_ProbeSetCore, m_Core) || positionCount != m_Core.probeCount ||
        (positionCount != 0 && m_Positions == nullptr))
        return false;
    // 12 floats per probe, so 10 probes take 120.
    const size_t values = size_t(m_Core.probeCount) * 12;
    return m_Solved.resize(values) && m_Published.resize(values);
}

void BaseProbeSet::SetEnvironmentGuid(const GeoGuid& guid)
{
    if (guid == m_EnvironmentGuid)
        return;
    m_EnvironmentGuid = guid;
    if (m_UpdateCounter == 0)
        m_UpdateCounter = 1;
}
} // namespace Enlighten
