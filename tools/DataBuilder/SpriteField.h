#pragma once
// The sprite field (tavix_build_player_data <folder> --sprites <count>): a
// data set for measuring the sprite path of whole player frames. The global
// managers and built-in resources of the sample data set, and a "level0" of
// the level managers, an orthographic "Main Camera" (7.68 units high, so a
// unit is 100 pixels on the default 1,024 x 768 screen) and <count> active
// sprite renderers in a grid that fills the view, all drawing one sprite of
// one 64 x 64 RGBA32 texture (a disc fading out at its edge, no mips) with
// the default sprite material (alpha blending). A sprite is 0.32 units (32
// pixels) wide; the renderers all lie at z = 0, in rows from the bottom left.
// The quality level is the mobile default, "Simple" (no multisampling, each
// texture's own anisotropy), where the sample set keeps "Fantastic" (two
// samples a pixel, anisotropy forced on every texture).

#include <cstdint>

class PlayerDataBuilder;

namespace PlayerData
{
constexpr int32_t kSpriteFieldMaxCount = 1000000;
constexpr int32_t kSpriteFieldTextureSide = 64;
constexpr float kSpriteFieldPixelsToUnits = 200.0f;
constexpr float kSpriteFieldViewHeight = 7.68f;
constexpr float kSpriteFieldViewWidth = 10.24f;
constexpr int32_t kSpriteFieldQualityLevel = 2;
// In "sharedassets0.assets".
constexpr int64_t kSpriteFieldTextureIdentifier = 2;
constexpr int64_t kSpriteFieldSpriteIdentifier = 3;

// The grid's columns for the count (rows follow from them): about as many
// per unit of width as per unit of height.
int32_t GetSpriteFieldColumns(int32_t count);
// The centre of sprite i of the count.
void GetSpriteFieldPosition(int32_t count, int32_t index, float& x, float& y);
// The texture's pixel (x, y) as bytes R, G, B, A.
void GetSpriteFieldTexturePixel(int32_t x, int32_t y, uint8_t rgba[4]);

// The whole data set, count from 1 to kSpriteFieldMaxCount; false (logged)
// when something could not be made.
bool AddSpriteFieldData(PlayerDataBuilder& builder, int32_t count);
}
