#pragma once
// The textures that always exist: plain white, black, red and grey, the
// defaults standing in for unassigned texture properties of each dimension,
// a flat normal map, lookup tables (greyscale ramp, light attenuation,
// halo, the specular NH x roughness term), a random-rotation pattern and
// the dither masks behind the level-of-detail dither textures. Created once
// at start-up from code (hidden, never saved) with generated pixels; their
// IDs are published into the device's built-in texture records.
//
// Main thread.

#include <cstdint>

#include "Runtime/Textures/TextureSettings.h"

class Cubemap;
class GfxDevice;
class Texture2D;

// Creates every built-in texture (a second call does nothing), fills the
// default textures and records, then SetBuiltinTexturesOnDevice. Runs from
// the render settings' class post-initialisation once a device exists.
void CreateBuiltinTextures();
// Stores the built-in textures' IDs and dimensions in the current device's
// built-in texture records 0-19 (records 20-23 untouched).
void SetBuiltinTexturesOnDevice();
// Destroys the built-in textures and clears every default (engine clean-up
// and tests).
void DestroyBuiltinTextures();

Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinBlackTexture();
Texture2D* GetBuiltinAttenuationTexture();
Texture2D* GetBuiltinHaloTexture();
Cubemap* GetBuiltinBlackCubeTexture();
TextureID GetBlackTextureID();
TextureID GetBuiltinBlackCubeTextureID();

// The default texture of a texture dimension (0-5); 0 outside.
TextureID GetDefaultTextureIDOfDimension(int32_t dimension);

// A default texture record (the head of a property sheet's texture record).
struct DefaultTexEnv
{
    TextureID textureID;
    int32_t dimension;
    int32_t requiredDimension;
    int32_t defaultName;
};
// The default record of a dimension (0-5); null outside.
const DefaultTexEnv* GetDefaultTexEnv(int32_t dimension);

// 1 / (1 + 25 x), faded linearly to 0 between x = 0.64 and 1, 0 beyond 1
// (x: normalised squared distance).
float ComputeLightAttenuation(float x);
