#pragma once
// The calls the camera makes up the layers, filled by their owners at start-
// up. While an entry is null the camera skips the step or takes the
// fallback its comment names.

#include <cstdint>

#include "Runtime/Utilities/Seam.h"

class Camera;
class BaseRenderer;
class ShadowCache;
class Material;
class Mesh;

TAVIX_SEAMS(CameraSeams,
    // The number of displays the application shell knows; null: one display.
    int32_t (*getDisplayCount)();
    // The pixel size of a connected display; false when the shell does not
    // know it. Null: the screen manager's size stands for every display.
    bool (*getDisplaySize)(int32_t displayIndex, int32_t& width, int32_t& height);
    // The render manager's camera lists (a camera is listed by whether it has
    // a target texture). Null: the camera is in no list.
    void (*addToRenderManager)(Camera& camera);
    void (*removeFromRenderManager)(Camera& camera);
    // The render manager's current camera; null entries: there is none.
    Camera* (*getCurrentCamera)();
    void (*setCurrentCamera)(Camera* camera);
    // The flare layer and the legacy GUI layer of the camera's game object,
    // drawn after the scene; null: the camera has none to draw.
    void (*renderFlareLayer)(Camera& camera);
    void (*renderGUILayer)(Camera& camera);
    // The mesh of an instance ID (null: none), for command buffers' mesh
    // draws; null: command buffers draw no meshes.
    Mesh* (*findMesh)(int32_t instanceID);
    // The renderer component of an instance ID (null: none), for command
    // buffers' renderer draws; null: command buffers draw no renderers.
    BaseRenderer* (*findRenderer)(int32_t instanceID);
    // Whether the graphics settings ask for screen-space shadows (which
    // sample the camera's depth texture); null: they do not.
    bool (*getUseScreenSpaceShadows)();
    // The graphics settings' shader of a render-path kind (0 deferred
    // shading, 1 deferred reflections, 2 legacy deferred lighting) put into
    // the material slot when it has at least requiredPasses passes; answers
    // the setting's mode. Null: the slot stays as it is, mode 0.
    int32_t (*loadRenderPathMaterial)(int32_t kind, Material*& material, int32_t requiredPasses);
    // The camera's shadow-map cache, made with the camera and freed with it;
    // null: the camera has none (its render loops draw every map).
    ShadowCache* (*createShadowCache)();
    void (*destroyShadowCache)(ShadowCache* cache);
)
