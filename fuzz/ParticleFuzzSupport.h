#pragma once
// What the particle fuzz targets and their seed writer share: the stored
// parameter record of fuzz_particle_curves and its input layout.
//
// fuzz_particle_curves input: one read-kind byte (0 plain, 1 swapped, 2
// versioned against the record's own tree), eight (t, r) float pairs, four
// doubles for the cubic solver, then the record's stream.

#include <cstdint>
#include <vector>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"

struct FuzzParticleParameters
{
    MinMaxCurve curve;
    MinMaxGradient gradient;

    static const char* GetTypeString() { return "FuzzParticleParameters"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(gradient, "gradient");
    }
};

constexpr size_t kParticleCurvesHeaderSize = 1 + 16 * sizeof(float) + 4 * sizeof(double);
