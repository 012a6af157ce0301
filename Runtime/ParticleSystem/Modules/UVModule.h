#pragma once
// UVModule: texture-sheet animation. The geometry job turns each particle's
// frame position into texture coordinates and a blend to the next tile.

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ParticleSystemParticles;

// UVModule: the texture-sheet frame over normalized age.
class UVModule : public ParticleSystemModule
{
public:
    UVModule() : ParticleSystemModule(false) {}
    // animationType within 0-1, tiles at least 1, cycles a whole number of
    // at least 1, rowIndex within the rows, frameOverTime's scalar within
    // [0, 1] (rebuilt).
    void CheckConsistency();
    // The frame position of particles [first, end): 0 the first tile,
    // towards 1 the last (a random row's draw of 1 gives 1, past the sheet).
    void ComputeFrames(const ParticleSystemParticles& particles, float* frames, size_t first, size_t end) const;
    static const char* GetTypeString() { return "UVModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
    }
    MinMaxCurve frameOverTime;
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    int32_t animationType = 0;
    int32_t rowIndex = 0;
    float cycles = 1.0f;
    bool randomRow = true;
};
