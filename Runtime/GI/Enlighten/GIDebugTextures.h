#pragma once
// What the GI texture overlay shows: textures of a system's albedo (type
// 1), emission (2), irradiance (3, and 0 sized as 3), directional output
// (4) or input lighting (7), made by EnlightenRuntimeManager::
// CreateDebugTexture, and their drawing on top of a frame: the texture in
// the screen corner inside a white frame, the selected renderer's
// real-time lightmap UV layout as lines over it and its bounds as a box.
//
// Irradiance and directionality are read from the system's rectangle of
// its atlas textures, clipped to the texture (texels outside stay zero).
// Every missing piece (data, mapping entry, atlas texture, debug shader)
// gives no texture or skips its part of the drawing, without a message.
// The three debug materials come from "Hidden/GIDebug/TextureUV",
// "Unlit/Color" and "Hidden/GIDebug/UV1sAsPositions" through the script
// mapper, made once (again only when destroyed); the player ships none of
// these shaders, so there nothing is drawn.
//
// Threads: main thread. GetInputLightingDebugPoints blocks on the kit's
// queue: never call it from a job or while holding a lock.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"

class AABB;
class Object;
class Texture2D;

// One input point of a system with the light the kit computed for it.
struct GIInputLightingDebugPoint
{
    Vector4f position;
    Vector4f normal;
    ColorRGBAf lit;
};

// The texture size of the type for the system (by its input system hash);
// false for types without a texture or a system without the data.
bool GetDebugTextureSize(const Hash128& systemGuid, int32_t type, int32_t& width, int32_t& height);
// Types 1, 2 and 7 of one system: count texels of RGBA32.
bool FillDebugTexture(const Hash128& systemGuid, int32_t type, ColorRGBA32* destination, int32_t count);
// The system's input points with their current lit colours: the kit copies
// its input lighting (a queued command, then a blocking flush).
bool GetInputLightingDebugPoints(const Hash128& systemGuid, dynamic_array<GIInputLightingDebugPoint>& points);

// The UV scale and offset the debug passes read ("tavix_LightmapST" and
// "tavix_DynamicLightmapST").
void SetGIDebugLightmapST(const Vector4f& scaleOffset);
// The decode vector of "Hidden/GIDebug/TextureUV" for the type, and
// whether it converts to linear space (types 2 and 3 in gamma space).
Vector4f GetGIDebugDecodeValues(int32_t type);
bool GetGIDebugConvertsToLinear(int32_t type);

// The box of the bounds with each half extent 1 % larger, as 12 lines.
void DrawGIDebugBounds(const AABB& bounds);
// The texture in the screen's corner (fitted at fitScale, aspect kept), its
// frame, and the renderer's UV layout when the renderer draws a mesh.
void DrawGIDebugTexture(Texture2D* texture, int32_t uvSet, Object* renderer, int32_t type, float fitScale);
void DrawGIDebugRendererUVs(int32_t uvSet, Object& renderer);
// Destroys the three debug materials (the overlay's clean-up at the end of
// the run); they are made again on the next use.
void ReleaseGIDebugMaterials();
// The drawn size of a texture: (w, h) fitting (screen - 10) x fitScale.
void GetGIDebugTextureFit(int32_t screenWidth, int32_t screenHeight, int32_t textureWidth, int32_t textureHeight,
                          float fitScale, int32_t& width, int32_t& height);
