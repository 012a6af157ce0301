#pragma once
// What the skinned mesh renderer's bone-matrix routines need of code that
// sits above them: the mesh's bind poses and the skinning job data (the mesh
// code fills these) and the animation module's skinning job (the animation
// module sets it at its creation and clears it at its clean-up).
//
// With nothing installed a mesh has no bind poses, no job data can be had
// and a renderer without bone transforms computes no bone matrices.
//
// Threads: installed on the main thread at start-up and clean-up.

#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/Seam.h"

class Object;
class SkinnedMeshRenderer;
class Matrix4x4f;

TAVIX_SEAMS(SkinnedMeshRendererFunctions,
    // The bind poses of a mesh object (class 43): count written, null and 0
    // when it has none.
    const Matrix4x4f* (*getBindPoses)(Object* mesh, int32_t* count);
    // Job data for the animation module's skinning job on temporary job
    // memory: it writes count bone matrices of the renderer's bound animator
    // into output and frees itself. Null when it cannot be had.
    void* (*prepareSkinningJobData)(SkinnedMeshRenderer& renderer, Matrix4x4f* output, int32_t count);
    // The animation module's skinning job (a JobFunc): bone matrices from an
    // animator's evaluated pose. Null while the animation module is absent.
    void (*animatorSkinningJob)(void* jobData);
)
