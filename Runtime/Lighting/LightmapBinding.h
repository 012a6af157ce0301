#pragma once
// What the render loops bind of a renderer's lightmaps: the lightmap
// keywords of its indices with the lightmap textures in the device's
// built-in texture records, and the lightmap decode values.
//
// A renderer's indices pack the static index (low 16 bits; 0xFFFE and
// 0xFFFF: none) and the dynamic, real-time one (high 16 bits; 0xFFFF:
// none). An index beyond the lightmaps binds the default entry (the black
// texture). The settings keep no legacy lightmap mode (this build stores
// none), so only "m_LightmapsMode" chooses the directional keyword.
//
// The thread that prepares and issues draws.

#include <cstdint>

class LightmapSettings;
class ShaderKeywordSet;
class ShaderPropertySheet;

// "DIRLIGHTMAP_*", "LIGHTMAP_*" and "DYNAMICLIGHTMAP_*" set for the
// indices, and "tavix_Lightmap", "tavix_LightmapInd", "tavix_DynamicLightmap"
// (with "tavix_DynamicDirectionality" in a directional mode and
// "tavix_DynamicNormal" in mode 2) assigned as 2D textures. Null settings
// hold no lightmaps.
void SetupRendererLightmaps(const LightmapSettings* settings, uint32_t lightmapIndices, ShaderKeywordSet& keywords);

// "tavix_Lightmap_HDR" (the first lightmap's decode values) and
// "tavix_DynamicLightmap_HDR" (5, 1 in linear rendering else 1 / 2.2, 0, 0).
void SetLightmapDecodeValues(const LightmapSettings* settings, ShaderPropertySheet& properties);
