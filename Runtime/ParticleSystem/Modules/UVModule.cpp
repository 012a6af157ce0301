#include "Runtime/ParticleSystem/Modules/UVModule.h"

#include <cmath>

void UVModule::CheckConsistency()
{
    animationType = ClampParticleSetting(animationType, 0, 1);
    if (tilesX < 1)
        tilesX = 1;
    if (tilesY < 1)
        tilesY = 1;
    // Truncated toward zero; NaN and values of at most 1 give 1.
    const float whole = std::trunc(cycles);
    cycles = whole > 1.0f ? whole : 1.0f;
    if (std::isinf(cycles))
        cycles = 1.0f;
    rowIndex = ClampParticleSetting(rowIndex, 0, tilesY - 1);
    ClampCurveScalar(frameOverTime, 0.0f, 1.0f);
}
