#pragma once
// What a device does with the texture and mesh layers' objects when its GL
// context was lost and made anew: every texture's, render texture's and
// mesh's device objects went with the old context.

#include "Runtime/Utilities/Seam.h"

TAVIX_SEAMS(ContextLossSeams,
    // Releases the device objects of every texture and render texture (the
    // render textures that were created are remembered). Runs on the new
    // context once the device has forgotten the old context's texture
    // names and framebuffers, before it makes anything else there. Filled
    // by the texture classes; skipped while empty.
    void (*releaseTextures)();
    // Uploads every texture again and re-creates the render textures the
    // release remembered, on the new context. Filled by the texture classes;
    // skipped while empty.
    void (*reloadTextures)();
    // Deletes every mesh's device buffers and marks the meshes for upload.
    // Runs on the new context before the device deletes its pooled buffers
    // and before anything is made there, so the old names are deleted
    // while the new context has handed out none of them. Filled by the mesh
    // class; skipped while empty.
    void (*releaseMeshes)();
    // Uploads every mesh again on the new context (a mesh that dropped its
    // geometry after loading is read again from its file; one without
    // either draws nothing). After the textures' reload. Filled by the mesh
    // class; skipped while empty.
    void (*reloadMeshes)();
)
