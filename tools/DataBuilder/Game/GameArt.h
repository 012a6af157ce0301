#pragma once
// The game's pictures, painted by the builder from filled shapes (circles,
// triangles, rounded rectangles, stars) with 4 x 4 supersampling, packed
// into one RGBA32 atlas texture without mipmaps (kAtlasSide square) and cut
// into sprites of 32 pixels per unit, pivot centred. Painting uses integer
// arithmetic and fixed sample positions only, so every build gives the same
// bytes.
//
// The sprites, by name: per character key A, B and C a body, two fins and a
// flash overlay in the first player's red and the second player's yellow
// ("body-A-red", "fin-A-red", "flash-A"); items of kind 0-2 ("item-red",
// "item-yellow", "item-star"); the play field's pieces (bombs, shots, fuse
// bar, base, tiles, hint arrows, wobbler variants, bumpers, carriers, eaters,
// targets, fruit, the pair sprites); the UI's rounded rectangles for buttons
// and panels (nine-slice borders), a filled bar, a plain white square for
// end, dim and blink graphics; a soft dot for particles.

#include <cstdint>
#include <string>
#include <vector>

class PlayerDataBuilder;
class Sprite;
class Texture2D;

namespace GameArt
{
constexpr int32_t kAtlasSide = 256;
constexpr float kPixelsPerUnit = 32.0f;

struct SpriteEntry
{
    std::string name;
    // Where the sprite lies in the atlas, in pixels from its bottom-left.
    int32_t x, y, width, height;
    // Nine-slice border in pixels (left, bottom, right, top); 0 for none.
    int32_t border;
};

// The packed sprite table (painted once per process, the same every time).
const std::vector<SpriteEntry>& GetSprites();
// The atlas pixels, rows bottom-up, RGBA bytes.
const std::vector<uint8_t>& GetAtlasPixels();

// The atlas texture and one Sprite per entry, placed in the file; each
// sprite is also returned by name through FindSprite. False (logged) when
// something cannot be made or placed.
bool AddArt(PlayerDataBuilder& builder, const std::string& fileName);
Sprite* FindSprite(const std::string& name);
Texture2D* GetAtlasTexture();
// Forgets the objects AddArt made (the builder owns them).
void ForgetArt();
}
