#pragma once
// RenderItem: one visible renderer's material slot, classified once when the
// dispatcher builds the lists so that loops and sorts never look at material
// state again. Render queues up to 2500 are opaque (drawn in [0, 2501)),
// above are transparent ([2501, 5000)).

#include <cstdint>

class Material;
class Shader;
struct VisibleRenderer;

enum : int32_t
{
    kLastOpaqueQueue = 2500,
    kFirstTransparentQueue = 2501,
    kQueueRangeEnd = 5000,
};

enum : uint16_t
{
    // Bits 0-14 of subshaderAndMirror: no replacement shader chose a
    // subshader; bit 15: the renderer's transform mirrors.
    kNoReplacementSubshader = 0x7FFF,
    kRenderItemMirrorBit = 0x8000,
};

struct RenderItem
{
    Material* material;           // the hidden default material for an empty slot
    int16_t queue;
    uint16_t subsetIndex;
    uint16_t subshaderAndMirror;
    uint16_t materialIndex;
    uint32_t lightmapIndices;     // static low, dynamic high
    int32_t rendererSortValue;
    float sortDistance;           // larger is nearer
    float viewDepth;              // in front of the camera along its view axis
    const VisibleRenderer* visibleRenderer;
    Shader* shader;               // the replacement shader when there is one
    uint16_t rendererBatchValue;
    uint32_t sortingKey;
};
