#pragma once
// The kit's light records, as the engine fills them, and the light falloff
// table. Colours are linear. Lit value of a point (position p, normal n):
//   directional: colour x max(0, n . -direction)
//   point, spot: colour x falloff((distance / range)^2) x max(0, n . l), l
//                towards the light; spots also x the cone term: 1 inside
//                half the inner angle, 0 outside half the cone angle,
//                linear in the cosine between.
// Falloff table: 16 floats; entry i holds the attenuation at (d / r)^2 =
// (15 - i) / (14 i): entry 0 far beyond the range, 1 at the range, 15 at
// the light. A lookup at s = (d / r)^2 interpolates linearly at position
// 15 / (1 + 14 s). The kit's defaults: 0 beyond and at the range, 1 / (1 +
// 25 s_i) between, 0 at the light (entry 15).
//
// Threads: records are plain values; the worker copies them.

#include <cstddef>
#include <cstdint>

#include "Runtime/GI/Kit/GIKitData.h"

namespace Enlighten
{
enum LightTypeCode : int32_t
{
    kLightTypeSpot = 0,
    kLightTypePoint = 1,
    kLightTypeDirectional = 2,
};

struct LightFalloffTable
{
    float m_Values[16];
};

// Through the kit's allocator, with the defaults above; null when that fails.
LightFalloffTable* CreateLightFalloffTable();
void ReleaseLightFalloffTable(LightFalloffTable* table);
void SetDefaultFalloffTable(LightFalloffTable& table);
float SampleFalloffTable(const float* values, float distanceOverRangeSquared);

struct DirectionalLight
{
    int32_t m_Type = kLightTypeDirectional;
    uint8_t m_Flag = 0;
    uint64_t m_Reserved = 0;
    Geo::v128 m_Direction;
    Geo::v128 m_Colour;
    int32_t m_Index = -1;
};

struct PointLight
{
    int32_t m_Type = kLightTypePoint;
    uint8_t m_Flag = 0;
    uint64_t m_Reserved = 0;
    Geo::v128 m_Position;
    Geo::v128 m_Colour;
    int32_t m_Index = 0;
    float m_Radius = 0.0f;
    const LightFalloffTable* m_FalloffTable = nullptr;
};

struct Spotlight
{
    int32_t m_Type = kLightTypeSpot;
    uint8_t m_Flag = 0;
    uint64_t m_Reserved = 0;
    Geo::v128 m_Position;
    Geo::v128 m_Direction;
    Geo::v128 m_Colour;
    int32_t m_Index = 0;
    float m_Radius = 0.0f;
    float m_ConeAngle = 0.0f;  // full cone, radians
    float m_InnerAngle = 0.0f; // full inner cone, radians
    const LightFalloffTable* m_FalloffTable = nullptr;
};

static_assert(offsetof(DirectionalLight, m_Direction) == 16 && offsetof(DirectionalLight, m_Index) == 48,
              "light records keep their fields where the engine writes them");
static_assert(offsetof(PointLight, m_Radius) == 52 && offsetof(PointLight, m_FalloffTable) == 56, "point light layout");
static_assert(offsetof(Spotlight, m_ConeAngle) == 72 && offsetof(Spotlight, m_FalloffTable) == 80, "spot light layout");
} // namespace Enlighten
