#pragma once
// Two passes that draw renderers with other shaders than their own:
//
// - ReplacementPass draws every material slot with the subshader of a
//   replacement shader whose tag has the material's value of that tag (the
//   camera's depth-and-normals texture: "RenderType").
// - DepthPass draws every opaque slot (queue 2500 or less) with its
//   shader's shadow-caster pass (the camera's depth texture).
//
// Both take renderers from a culling output's visible array or from render
// items, put each renderer once into a render node queue of their own (so
// the draw never touches a renderer's state again), sort their records by a
// packed key on the job system and draw from a render job the device runs
// after the sort's fence.
//
// Threads: collection on the main thread, the sort on job workers, Draw
// after the fence. The pass object is shared between them by its count.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/ThreadSharedObject.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/RenderLoops/RenderNodeQueue.h"
#include "Runtime/RenderLoops/RenderOrdering.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"

class Shader;
struct RenderItem;
struct VisibleRenderer;

// The packed sort key both passes order by: the subshader (bits 27-31),
// the renderer sort value (19-26), the top ten bits of the depth's float
// pattern (9-18) and bits 1-5 of the material's instance ID (4-8).
uint32_t MakePassSortKey(int32_t subshader, int32_t rendererSortValue, float depth, int32_t materialInstanceID);

class ReplacementPass : public ThreadSharedObject
{
public:
    // Count 1, under TempJobAlloc.
    static ReplacementPass* Create();
    static void Draw(void* pass);

    RenderNodeQueue nodeQueue;
    ShaderKeywordSet keywords;
    dynamic_array<ReplacementSortRecord> records;
    JobFence fence;
    Matrix4x4f worldToCamera;

protected:
    ReplacementPass();
    void DeleteSelf() override;
};

class DepthPass : public ThreadSharedObject
{
public:
    static DepthPass* Create();
    static void Draw(void* pass);

    RenderNodeQueue nodeQueue;
    ShaderKeywordSet keywords;
    dynamic_array<DepthSortRecord> records;
    JobFence fence;
    Matrix4x4f worldToCamera;
    // Each record of a renderer drawn on its own (the deferred loop).
    uint32_t breakBatches = 0;

protected:
    DepthPass();
    void DeleteSelf() override;
};

// tagName "" (or null) serves every material with the replacement shader's
// subshader 0.
void RenderReplacementPass(const dynamic_array<VisibleRenderer>& visible, Shader* replacementShader,
                           const char* tagName, const ShaderKeywordSet& keywords);
void RenderReplacementPassItems(const dynamic_array<RenderItem>& items, Shader* replacementShader,
                                const char* tagName, const ShaderKeywordSet& keywords);
// replacementShader null: each material's own shader's active subshader.
void RenderDepthPass(const dynamic_array<VisibleRenderer>& visible, Shader* replacementShader, int32_t tagID,
                     bool breakBatches, const ShaderKeywordSet& keywords);
void RenderDepthPassItems(const dynamic_array<RenderItem>& items, Shader* replacementShader, int32_t tagID,
                          bool breakBatches, const ShaderKeywordSet& keywords);
