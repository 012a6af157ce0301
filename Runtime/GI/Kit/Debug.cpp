/*
 * Reads single points out of an input workspace, and packs or unpacks the lighting copied for
 * them. Each reader builds a checked view anew, so bad data gives a failure value.
 * WriteInputLightingBuffer stamps the tag and point count that GetInputWorkspaceLitDebugPoint
 * later compares.
 */
#include "Runtime/GI/Kit/Debug.h"

#include <cstring>

namespace Enlighten
{
namespace
{
constexpr uint32_t kInputLightingTag = 0x424C4954u; // "TILB"
}

int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace)
{
    InputWorkspaceView input;
    if (!GetInputWorkspaceView(workspace, input) || input.pointCount > 0x7FFFFFFFu)
        return -1;
    return int32_t(input.pointCount);
}

bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, InputWorkspaceDebugPoint* point, int32_t index)
{
    InputWorkspaceView input;
    // The sign is tested before the cast, which would turn -1 into a huge unsigned index.
    if (point == nullptr || !GetInputWorkspaceView(workspace, input) || index < 0 || uint32_t(index) >= input.pointCount)
        return false;
    point->m_Position = input.positions[index];
    point->m_Normal = input.normals[index];
    return true;
}

bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, InputWorkspaceLitDebugPoint* point, int32_t index,
                                    const void* inputLightingBuffer)
{
    InputWorkspaceView input;
    if (point == nullptr || inputLightingBuffer == nullptr || !GetInputWorkspaceView(workspace, input) || index < 0 ||
        uint32_t(index) >= input.pointCount)
        return false;
    uint32_t header[2];
    std::memcpy(header, inputLightingBuffer, 8);
    if (header[0] != kInputLightingTag || header[1] != input.pointCount)
        return false;
    // Skips the 16-byte header, so point 3 starts at byte 64.
    std::memcpy(&point->m_Lit, static_cast<const uint8_t*>(inputLightingBuffer) + 16 + size_t(index) * 16, 16);
    return true;
}

uint64_t CalcInputLightingBufferSizeForPoints(uint32_t pointCount)
{
    return 16 + uint64_t(pointCount) * 16;
}

uint32_t CalcInputLightingBufferSize(const InputWorkspace* workspace)
{
    InputWorkspaceView input;
    if (!GetInputWorkspaceView(workspace, input))
        return 0;
    const uint64_t size = CalcInputLightingBufferSizeForPoints(input.pointCount);
    // 0 also stands for a size beyond 32 bits: 268435455 points need exactly 4294967296 bytes. An
    // empty workspace still gets 16.
    return size > 0xFFFFFFF0u ? 0 : uint32_t(size);
}

void WriteInputLightingBuffer(void* buffer, uint32_t pointCount, const Geo::v128* lit)
{
    const uint32_t header[4] = {kInputLightingTag, pointCount, 0, 0};
    std::memcpy(buffer, header, sizeof(header));
    // With no points, lit is not read and may be null.
    if (pointCount != 0)
        std::memcpy(static_cast<uint8_t*>(buffer) + 16, lit, size_t(pointCount) * 16);
}
} // namespace Enlighten
