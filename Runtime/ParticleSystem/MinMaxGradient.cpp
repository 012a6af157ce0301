/*
 * Starts the parameter as constant opaque white and fills lookup tables: the max table in every
 * mode, the min one in mode 3.
 */
#include "Runtime/ParticleSystem/MinMaxGradient.h"

MinMaxGradient::MinMaxGradient()
    : minColor(255, 255, 255, 255), maxColor(255, 255, 255, 255), minMaxState(kMMGColor)
{
}

void MinMaxGradient::PrepareTables(MergedGradient& maxTable, MergedGradient& minTable) const
{
    MergedGradient::Build(maxGradient, maxTable);
    if (GetEffectiveState() == kMMGTwoGradients)
        MergedGradient::Build(minGradient, minTable);
}
