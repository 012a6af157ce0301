/*
 * Builds the 16-entry falloff table in kit memory and looks up attenuation by squared relative
 * distance.
 */
#include "Runtime/GI/Kit/LightRecords.h"

#include <cmath>
#include <new>

#include "Runtime/GI/Kit/GeoMemory.h"

namespace Enlighten
{
void SetDefaultFalloffTable(LightFalloffTable& table)
{
    table.m_Values[0] = 0.0f;
    table.m_Values[1] = 0.0f;
    for (int i = 2; i < 15; ++i)
    {
        // Entry 2 has s = 13 / 28 = 0.464 and so holds about 0.079; entry 14 has s = 1 / 196 and
        // holds about 0.887.
        const float s = float(15 - i) / float(14 * i);
        table.m_Values[i] = 1.0f / (1.0f + 25.0f * s);
    }
    table.m_Values[15] = 0.0f;
}

LightFalloffTable* CreateLightFalloffTable()
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(LightFalloffTable), 16, "LightFalloffTable");
    if (memory == nullptr)
        return nullptr;
    LightFalloffTable* table = new (memory) LightFalloffTable;
    SetDefaultFalloffTable(*table);
    return table;
}

void ReleaseLightFalloffTable(LightFalloffTable* table)
{
    GEO_ALIGNED_FREE(table, "LightFalloffTable this");
}

float SampleFalloffTable(const float* values, float s)
{
    // Written negated so that NaN also becomes 0.
    if (!(s >= 0.0f))
        s = 0.0f;
    const float position = 15.0f / (1.0f + 14.0f * s);
    int32_t index = int32_t(position);
    // Only s near 0 gets here; returning early keeps index + 1 inside the table.
    if (index >= 15)
        return values[15];
    const float fraction = position - float(index);
    return values[index] + (values[index + 1] - values[index]) * fraction;
}
} // namespace Enlighten
