/*
 * Keeps the speed limit's settings in range: a dampen of 1.4 becomes 1.
 */
#include "Runtime/ParticleSystem/Modules/MotionModules.h"

#include <limits>

void ClampVelocityModule::CheckConsistency()
{
    dampen = ClampParticleSetting(dampen, 0.0f, 1.0f);
    for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
        ClampCurveScalar(*curve, 0.0f, std::numeric_limits<float>::infinity());
}
