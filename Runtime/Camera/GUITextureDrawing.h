#pragma once
// Screen-space texture drawing for the GUI: a texture drawn into a screen
// rectangle (y down, in the current GUI projection), optionally sliced into
// nine parts by pixel borders, tinted by a vertex colour, with a material
// (the built-in "Internal-GUITexture.shader" material when none is given).
// The geometry goes through the device's dynamic vertex buffer, position,
// colour and uv per vertex; an exhausted buffer, a material without
// "_MainTex" or a missing default shader skips the draw silently.
//
// Main thread only.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Material;
class ShaderPropertySheet;
class Texture;

// Source rectangle s in uv units; borders in pixels (left, right, top,
// bottom). A null texture logs "DrawGUITexture: texture is null".
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t leftBorder,
                    int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color,
                    Material* material);
void DrawGUITextureFullRect(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material);
void DrawGUITextureWithBorders(const Rectf& screenRect, Texture* texture, int32_t leftBorder, int32_t rightBorder,
                               int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Material* material);

// "_MainTex" of the material becomes the texture, with the scale that maps
// the texture's data onto its padded size on a device that cannot sample
// non-power-of-two textures at their own size, else (1, 1).
void SetMainTextureWithNPOTScale(Material& material, Texture* texture);
// The same rule on a property sheet (nothing when it has no "_MainTex"),
// with dataWidth and dataHeight standing for the texture's data size.
void SetMainTextureWithNPOTScale(ShaderPropertySheet& sheet, Texture* texture, int32_t dataWidth,
                                 int32_t dataHeight);

// The material of "Internal-GUITexture.shader" (hide flags 61), made on first
// need; null when the built-in shader is missing.
Material* GetGUITextureMaterial();
// Lets go of the material (not destroyed: the object system owns it).
void ForgetGUITextureMaterial();
// Draws with the given material in place of the built-in shader's (hosts
// and tests without the built-in resources).
void UseGUITextureMaterial(Material* material);
