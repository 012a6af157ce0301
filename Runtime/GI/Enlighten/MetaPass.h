#pragma once
// The albedo and emission of a system's renderers, rendered on the GPU:
// every renderer is drawn with its material's "META" pass (or the default
// material's) into an off-screen target laid out in its real-time lightmap
// UVs, read back, holes filled by dilation and the image reduced.
//
// Renderers are MeshRenderers (class 23, which this build's class list
// does not register: there a system draws an empty list).
//
// Dilation: a covered texel (alpha above 0) stays; an uncovered one takes
// the alpha-weighted average of the covered texels of its 3 x 3
// neighbourhood (fewer at edges), counting with a chart mask only texels of
// its own chart. The mask has the system's size while the image has twice
// it: image texel (x, y) reads mask texel (x x mask width / image width,
// y x mask height / image height); a mask of another aspect, or empty, is
// ignored (with one warning).
//
// Threads: main thread (it drives the graphics device).

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector4.h"

class Image;
class Material;
class Mesh;
class Object;
struct GIChartMask;

// One renderer of the system, as the meta pass draws it.
struct GIRendererRecord
{
    int32_t instanceID = 0;
    Vector4f lightmapST{1, 1, 0, 0};       // "dynamicLightmapSTInSystem" as the renderer adjusts it
    Vector4f terrainChunkST{1, 1, 0, 0};
};

// Pass flags.
enum : uint32_t
{
    kGIMetaAlbedo = 1,
    kGIMetaRealtimeEmissive = 2,
    kGIMetaBakedEmissive = 4,
    kGIMetaUseBakedUVs = 8,
};

enum GIImageKind : int32_t
{
    kGIImageAlbedo = 0,
    kGIImageEmission = 1,
};

bool RenderGIAlbedo(int32_t width, int32_t height, const dynamic_array<GIRendererRecord>& records, uint8_t* destination,
                    int32_t downsampleCount, int32_t dilationCount, uint32_t flags, bool postProcess,
                    const GIChartMask* chartMask);
bool RenderGIEmission(int32_t width, int32_t height, const dynamic_array<GIRendererRecord>& records,
                      uint8_t* destination, int32_t downsampleCount, int32_t dilationCount, uint32_t flags,
                      bool postProcess, const GIChartMask* chartMask);
bool RenderGIImage(GIImageKind kind, int32_t width, int32_t height, const dynamic_array<GIRendererRecord>& records,
                   uint32_t flags, Image& image);
// The image's bytes copied, or dilated and reduced, into the destination.
void PostProcessGIImage(const Image& image, uint8_t* destination, int32_t downsampleCount, int32_t dilationCount,
                        bool postProcess, const GIChartMask* chartMask);
// Whether an emission render with the flags draws a material of these
// "m_LightmapFlags" (1 real-time emissive, 2 baked emissive, 4 black).
bool IsMaterialDrawnForGIEmission(uint32_t lightmapFlags, uint32_t flags);
// The last "META" pass (counting from the end) of the material shader's
// active subshader; -1 when none or no shader.
int32_t FindMetaPass(const Material* material);
void DrawGIMetaPass(uint32_t flags, const dynamic_array<GIRendererRecord>& records, GIImageKind kind);

// width x height RGBA texels (r, g, b, a bytes) dilated dilationCount
// times, then reduced downsampleCount times (2 x 2 boxes, sizes halved),
// into the destination.
void DilateAndDownsample(const uint8_t* texels, int32_t width, int32_t height, int32_t downsampleCount,
                         int32_t dilationCount, uint8_t* destination, const GIChartMask* chartMask);
