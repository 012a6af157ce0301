#pragma once
// GISettings: the scene's global-illumination knobs, kept by the lightmap
// settings. The GI runtime reads all of them; the lightmap settings apply
// m_IndirectOutputScale to light-probe results.
//
// Stored as "GISettings", version 2: four floats, "m_EnvironmentLightingMode"
// (unsigned int), two bools, align. Version 1 kept a "m_DynamicEnv" switch
// instead of the mode: false reads as mode 1 (baked), true or absent as 0.

#include <cstddef>
#include <cstdint>
#include <type_traits>

class VersionedRead;

struct GISettings
{
    enum EnvironmentLightingMode : uint32_t
    {
        kEnvironmentRealtime = 0,
        kEnvironmentBaked = 1,
    };

    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    uint32_t m_EnvironmentLightingMode = kEnvironmentRealtime;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    void Reset() { *this = GISettings(); }

    // The real-time GI update fetches the real-time environment only when
    // real-time lightmaps are on and the environment is not baked into the
    // baked lightmaps.
    bool UsesRealtimeEnvironment() const
    {
        return m_EnableRealtimeLightmaps &&
               (m_EnvironmentLightingMode == kEnvironmentRealtime || !m_EnableBakedLightmaps);
    }

    static const char* GetTypeString() { return "GISettings"; }
    static constexpr size_t kMinimumStoredSize = 24;
    static constexpr bool kMightContainPPtr = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_BounceScale, "m_BounceScale");
        transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
        transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
        transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
        transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
        transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
        transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
        transfer.Align();
        if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
        {
            if (transfer.IsStoredVersionAtMost(1))
            {
                bool dynamicEnvironment = true;
                transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
                const bool stored = transfer.DidReadLastField();
                m_EnvironmentLightingMode = stored && !dynamicEnvironment ? kEnvironmentBaked : kEnvironmentRealtime;
            }
        }
    }
};
