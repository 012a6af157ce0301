#pragma once
// The sky a camera clearing to the skybox draws behind the scene: a six-
// sided sky (a material whose active subshader has six passes, one per cube
// face) or the material's usable passes over a unit sphere, centred on the
// camera and scaled out towards the far plane, under a projection whose far
// plane is at infinity, lit by the render settings' sun alone.
//
// The two vertex buffers (the 36-vertex cube, the sky sphere) are made on
// the first draw and kept until ReleaseSkyboxBuffers (the engine's
// resource clean-up calls it, and a device change drops them); drawing the
// sky allocates nothing once they exist.
//
// Main thread (the camera's render thread).

#include <cstdint>

class Camera;
class GfxDevice;
class Material;

// The camera's sky material: the render settings' skybox material (this
// build has no skybox component); null without render settings.
Material* GetCameraSkyboxMaterial();

// Draws the sky of the material for the camera (device matrices restored
// afterwards).
void RenderSkybox(Material* material, Camera& camera);

// The sun's colour ("_LightColor0"; zero without a sun or while a
// reflection probe renders) and direction ("_WorldSpaceLightPos0"), no
// vertex lights and zero ambient SH.
void SetupSkyboxLighting(GfxDevice& device);

// Face f (0-5: +Z, -Z, +X, -X, +Y, -Y) with pass f of the material's active
// subshader, when that is a normal pass.
void DrawSkyboxFace(Material* material, int32_t face);
// The sphere with every normal pass of light mode Always, Vertex or
// ForwardBase; with "runNativeTests" on the command line the buffers are
// released after the draw.
void DrawSkyboxSphere(Material* material);

// Deletes both buffers (when a device exists) and forgets them.
void ReleaseSkyboxBuffers();

// The lighting code's device resources, for the engine's clean-up.
void ReleaseLightingDeviceResources();
