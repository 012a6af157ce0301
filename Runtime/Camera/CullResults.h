#pragma once
// What one camera's culling produces for its render: the scene culling
// parameters and the visible node lists, and the fence of the jobs still
// writing them. The render manager makes one per camera and destroys it
// after the camera rendered; destruction waits for the jobs first.
// Main thread.

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Jobs/Jobs.h"

struct CullResults
{
    CullResults() = default;
    ~CullResults()
    {
        WaitForJobs();
        ReleaseCullingOutput(sceneCullingOutput);
    }
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    void WaitForJobs() { SyncJobFence(cullingJobs); }

    SceneCullingParameters sceneCullingParameters;
    CullingOutput sceneCullingOutput;
    JobFence cullingJobs;
};
