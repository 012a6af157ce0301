#pragma once
// The numbers lights are described by, and the shadow settings every light
// stores (read by culling, the shadow passes and global illumination).

#include <cstddef>
#include <cstdint>

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    // Baked lighting only: culling drops it, it never lights at run time.
    kLightArea = 3,
};

enum LightRenderMode : int32_t
{
    kLightRenderModeAuto = 0,
    // Always per pixel where the pass allows extra pixel lights.
    kLightRenderModeImportant = 1,
    // Never per pixel, never the main light.
    kLightRenderModeNotImportant = 2,
};

// "m_Lightmapping": one bit. A light the baking tool marked as lightmapped
// keeps a reduced run-time role with mode 1 and leaves run-time lighting
// with the others.
enum LightmappingMode : int32_t
{
    kLightmappingMixed = 1,
    kLightmappingBakedOnly = 2,
    kLightmappingRealtimeOnly = 4,
};

// The type-tree meta word of the fields the scene tools show as basic
// settings.
constexpr uint32_t kLightSettingMetaFlag = 0x800;

struct ShadowSettings
{
    int32_t m_Type = 0;  // 0: no shadows
    int32_t m_Resolution = -1;  // -1: the quality level's
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;
    float m_NearPlane = 0.2f;

    static const char* GetTypeString() { return "ShadowSettings"; }
    static constexpr size_t kMinimumStoredSize = 24;
    static constexpr bool kMightContainPPtr = false;

    void Reset() { *this = ShadowSettings(); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type", kLightSettingMetaFlag);
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_NormalBias, "m_NormalBias");
        transfer.Transfer(m_NearPlane, "m_NearPlane");
    }
};
