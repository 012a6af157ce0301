#pragma once
// What the kit shows for debugging: an input workspace's points and the
// input lighting a system computed for them (copied by a worker command
// into a buffer of CalcInputLightingBufferSize bytes: {uint32 tag, point
// count, 8 bytes 0}, then a float4 per point).
//
// Threads: pure, on data the caller owns.

#include <cstdint>

#include "Runtime/GI/Kit/GIKitData.h"

namespace Enlighten
{
struct InputWorkspaceDebugPoint
{
    Geo::v128 m_Position;
    Geo::v128 m_Normal;
};

struct InputWorkspaceLitDebugPoint
{
    Geo::v128 m_Lit;
};

// -1 for data not in our layout.
int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace);
bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, InputWorkspaceDebugPoint* point, int32_t index);
// False while the buffer holds no copy for the workspace's points.
bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, InputWorkspaceLitDebugPoint* point, int32_t index,
                                    const void* inputLightingBuffer);

uint32_t CalcInputLightingBufferSize(const InputWorkspace* workspace);
uint64_t CalcInputLightingBufferSizeForPoints(uint32_t pointCount);
// The worker's copy.
void WriteInputLightingBuffer(void* buffer, uint32_t pointCount, const Geo::v128* lit);
} // namespace Enlighten
