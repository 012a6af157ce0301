/*
 * Draws the game's sprites in code and packs them into one square atlas. MakePictures lists each
 * picture as a name, a size and a paint function; PaintAtlas sorts and places them, runs each
 * paint function on its own Cell and copies the result into the shared RGBA buffer. GetAtlas does
 * this once, on first use, and keeps it for the rest of the run. AddArt copies the buffer into a
 * texture, makes one quad sprite per entry and places them all through the builder. FindSprite and
 * GetAtlasTexture answer from what the last AddArt stored, so they give null before it and after
 * ForgetArt.
 */
#include "tools/DataBuilder/Game/GameArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"

namespace GameArt
{
namespace
{
// One pixel in straight (not premultiplied) alpha. PaintAtlas writes the four bytes out in this
// order, to match the RGBA32 texture that AddArt makes.
struct Rgba
{
    uint8_t r, g, b, a;
};

const Rgba kRed = {226, 58, 48, 255};
const Rgba kRedDark = {150, 30, 26, 255};
const Rgba kYellow = {246, 204, 38, 255};
const Rgba kYellowDark = {176, 132, 16, 255};
const Rgba kWhite = {255, 255, 255, 255};
const Rgba kInk = {30, 30, 40, 255};
const Rgba kGrey = {120, 124, 136, 255};
const Rgba kGreen = {70, 180, 80, 255};
const Rgba kBlue = {60, 120, 220, 255};
const Rgba kPurple = {150, 80, 200, 255};
const Rgba kOrange = {240, 140, 40, 255};

// A cell being painted: width x height pixels, bottom-up rows. Shapes are
// given in cell pixels (0 at the left and bottom edges).
class Cell
{
public:
    // A cell starts fully transparent, so whatever no shape covers stays see-through in the atlas.
    Cell(int32_t width, int32_t height) : m_Width(width), m_Height(height), m_Pixels(size_t(width * height), {0, 0, 0, 0}) {}

    int32_t Width() const { return m_Width; }
    int32_t Height() const { return m_Height; }
    // Unchecked: x and y must lie inside the cell. Row 0 is the bottom one.
    const Rgba& At(int32_t x, int32_t y) const { return m_Pixels[size_t(y * m_Width + x)]; }

    // Paints the colour where inside(x, y) holds, by 4 x 4 samples a pixel.
    void Fill(const Rgba& colour, const std::function<bool(float, float)>& inside)
    {
        // Each pixel is tested at offsets 0.125, 0.375, 0.625 and 0.875 on both axes, and the hits
        // out of 16 become its coverage. The left bar of "ui-pause" ends at x = 10.5, so in pixel
        // column 10 two of the four sample columns are inside: 8 hits, half covered. Shapes may
        // reach past the cell, since only the cell's own pixels are visited. Cost grows with the
        // whole cell's area, however small the shape.
        for (int32_t y = 0; y < m_Height; ++y)
        {
            for (int32_t x = 0; x < m_Width; ++x)
            {
                int32_t hits = 0;
                for (int32_t sy = 0; sy < 4; ++sy)
                    for (int32_t sx = 0; sx < 4; ++sx)
                        hits += inside(float(x) + (float(sx) + 0.5f) / 4.0f, float(y) + (float(sy) + 0.5f) / 4.0f) ? 1 : 0;
                if (hits > 0)
                    Blend(m_Pixels[size_t(y * m_Width + x)], colour, hits);
            }
        }
    }

    void Circle(float cx, float cy, float radius, const Rgba& colour)
    {
        Fill(colour, [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; });
    }

    // Compares squared distances, so no root is needed. The hole is left as it was rather than
    // cleared: in "target" the band from radius 4 to 8 stays transparent between the disc and the
    // ring.
    void Ring(float cx, float cy, float outer, float inner, const Rgba& colour)
    {
        Fill(colour, [=](float x, float y) {
            const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            return d <= outer * outer && d >= inner * inner;
        });
    }

    void Triangle(float ax, float ay, float bx, float by, float cx, float cy, const Rgba& colour)
    {
        // Each value is a cross product telling on which side of one edge the sample lies. A
        // sample is inside when no two of them have opposite signs, so the corners may be given in
        // either turning order: "tile-down" runs clockwise and "tile-up" counterclockwise. A zero
        // counts for neither sign, which makes the edges part of the shape.
        Fill(colour, [=](float x, float y) {
            const float d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by);
            const float d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy);
            const float d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
            const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
            const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
            return !(negative && positive);
        });
    }

    void RoundRect(float x0, float y0, float x1, float y1, float radius, const Rgba& colour)
    {
        Fill(colour, [=](float x, float y) {
            if (x < x0 || x > x1 || y < y0 || y > y1)
                return false;
            // qx and qy are how far the sample lies outside the core rectangle, which is the shape
            // shrunk by the radius. Both are above zero only near a corner, where the circle test
            // cuts it round. For a square from 3 to 21 with radius 5 the core is 8 to 16: (4, 4)
            // gives 16 + 16 = 32, over 25, so it is out, while (5, 5) gives 18 and is in. With
            // radius 0 both are 0 within the bounds, which is how Rect gets its sharp corners.
            const float qx = std::max(std::max(x0 + radius - x, x - (x1 - radius)), 0.0f);
            const float qy = std::max(std::max(y0 + radius - y, y - (y1 - radius)), 0.0f);
            return qx * qx + qy * qy <= radius * radius;
        });
    }

    void Rect(float x0, float y0, float x1, float y1, const Rgba& colour) { RoundRect(x0, y0, x1, y1, 0.0f, colour); }

    // A star of the point count: outer and inner radius alternate.
    void Star(float cx, float cy, float outer, float inner, int32_t points, const Rgba& colour)
    {
        std::vector<float> px, py;
        for (int32_t i = 0; i < points * 2; ++i)
        {
            // The first corner points straight up and the rest follow counterclockwise, half a
            // point's turn apart. Five points make ten corners at 36 degree steps, even ones on
            // the outer radius and odd ones on the inner.
            const double angle = M_PI / 2.0 + M_PI * double(i) / double(points);
            const float r = (i % 2) == 0 ? outer : inner;
            px.push_back(cx + r * float(std::cos(angle)));
            py.push_back(cy + r * float(std::sin(angle)));
        }
        Fill(colour, [px, py](float x, float y) {
            // Even-odd rule over the outline.
            bool inside = false;
            // j trails i by one corner, starting at the last, so the outline is closed.
            for (size_t i = 0, j = px.size() - 1; i < px.size(); j = i++)
            {
                // Counts the edges crossed by a ray going right from the sample. Comparing the two
                // ends with y first skips horizontal edges, so the division never meets a zero
                // height, and a corner shared by two edges is not counted twice.
                if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i])
                    inside = !inside;
            }
            return inside;
        });
    }

private:
    // Callers pass 1 to 16 hits; Fill skips pixels with none. Later shapes go over earlier ones,
    // so the order of calls in a paint function decides what is seen.
    static void Blend(Rgba& dst, const Rgba& src, int32_t hits)
    {
        // Source over destination, coverage hits / 16, straight alpha.
        const int32_t sa = src.a * hits / 16;
        // The part of the old pixel that still shows through. Half covering an opaque pixel with
        // an opaque colour gives sa = 255 * 8 / 16 = 127 and da = 128, which add up to 255 again.
        const int32_t da = dst.a * (255 - sa) / 255;
        const int32_t oa = sa + da;
        // Nothing visible on either side; without this return the divisions below would be by
        // zero.
        if (oa == 0)
            return;
        // Dividing by the new alpha keeps the colour straight. Ink (red 30) half over white gives
        // (30 * 127 + 255 * 128) / 255 = 142. Over an empty pixel da is 0, so the rim keeps the
        // full source colour and only its alpha drops, leaving no dark fringe.
        dst.r = uint8_t((src.r * sa + dst.r * da) / oa);
        dst.g = uint8_t((src.g * sa + dst.g * da) / oa);
        dst.b = uint8_t((src.b * sa + dst.b * da) / oa);
        dst.a = uint8_t(oa);
    }

    int32_t m_Width, m_Height;
    std::vector<Rgba> m_Pixels;
};

// A picture waiting to be painted. The name becomes the sprite's name and the key for FindSprite,
// so it must be unique. The border is in pixels, the same on all four sides, and 0 means none.
struct Picture
{
    std::string name;
    int32_t width, height, border;
    std::function<void(Cell&)> paint;
};

// Pupils sit 0.8 pixels above the middle of the whites, so the eyes look up, the way the body
// faces.
void PaintEyes(Cell& c, float cx, float cy, float spread)
{
    c.Circle(cx - spread, cy, 3.2f, kWhite);
    c.Circle(cx + spread, cy, 3.2f, kWhite);
    c.Circle(cx - spread, cy + 0.8f, 1.5f, kInk);
    c.Circle(cx + spread, cy + 0.8f, 1.5f, kInk);
}

// The body of character key A (round), B (rounded square) or C (round with
// a crest), facing up.
void PaintBody(Cell& c, char key, const Rgba& fill, const Rgba& edge, const Rgba* eyes)
{
    switch (key)
    {
    case 'A':
        c.Circle(16, 16, 13.5f, edge);
        c.Circle(16, 16, 12.0f, fill);
        break;
    case 'B':
        c.RoundRect(3, 3, 29, 29, 7, edge);
        c.RoundRect(4.5f, 4.5f, 27.5f, 27.5f, 6, fill);
        break;
    default:
        // The crest's base at y = 24 lies inside the edge circle drawn next, so only its tip
        // shows. The circle is centred at 14 instead of 16 to leave room for that tip at 31.5.
        c.Triangle(10, 24, 22, 24, 16, 31.5f, edge);
        c.Circle(16, 14, 12.5f, edge);
        c.Circle(16, 14, 11.0f, fill);
        break;
    }
    if (eyes != nullptr)
        PaintEyes(c, 16, key == 'C' ? 17.0f : 19.0f, 5.0f);
}

// The point (cx, cy) is where head and shaft meet, and the arrow reaches size pixels from it up,
// down and to both sides. "hint-arrow" therefore spans 4 to 22 in height and 3 to 21 in width of
// its 24 pixel cell.
void PaintArrowUp(Cell& c, float cx, float cy, float size, const Rgba& colour)
{
    c.Triangle(cx - size, cy, cx + size, cy, cx, cy + size, colour);
    c.Rect(cx - size * 0.35f, cy - size, cx + size * 0.35f, cy, colour);
}

// The paint functions run later, in PaintAtlas, when this function's locals are gone. They must
// capture loop variables and colours by value; a reference would dangle. The order of the list
// does not affect the atlas, which is sorted before packing.
std::vector<Picture> MakePictures()
{
    std::vector<Picture> pictures;
    const char keys[] = {'A', 'B', 'C'};
    for (char key : keys)
    {
        const std::string k(1, key);
        pictures.push_back({"body-" + k + "-red", 32, 32, 0, [key](Cell& c) { PaintBody(c, key, kRed, kRedDark, &kWhite); }});
        pictures.push_back(
            {"body-" + k + "-yellow", 32, 32, 0, [key](Cell& c) { PaintBody(c, key, kYellow, kYellowDark, &kWhite); }});
        // Key B's fin has its tip above the right end of its base; the other two have it above the
        // middle.
        pictures.push_back({"fin-" + k + "-red", 16, 16, 0, [key](Cell& c) {
                                c.Triangle(1, 2, 15, 2, key == 'B' ? 15.0f : 8.0f, 15, kRedDark);
                            }});
        pictures.push_back({"fin-" + k + "-yellow", 16, 16, 0, [key](Cell& c) {
                                c.Triangle(1, 2, 15, 2, key == 'B' ? 15.0f : 8.0f, 15, kYellowDark);
                            }});
        // Edge and fill are both white and there are no eyes, which gives a plain silhouette with
        // exactly the outline of the body of the same key.
        pictures.push_back({"flash-" + k, 32, 32, 0, [key](Cell& c) { PaintBody(c, key, kWhite, kWhite, nullptr); }});
    }
    pictures.push_back({"item-red", 24, 24, 0, [](Cell& c) {
                            c.Circle(12, 12, 9, kRedDark);
                            c.Circle(12, 12, 7.5f, kRed);
                            c.Circle(9.5f, 14.5f, 2.2f, kWhite);
                        }});
    pictures.push_back({"item-yellow", 24, 24, 0, [](Cell& c) {
                            c.Circle(12, 12, 9, kYellowDark);
                            c.Circle(12, 12, 7.5f, kYellow);
                            c.Circle(9.5f, 14.5f, 2.2f, kWhite);
                        }});
    pictures.push_back({"item-star", 24, 24, 0, [](Cell& c) {
                            c.Star(12, 11.5f, 11, 5, 5, kGrey);
                            c.Star(12, 11.5f, 9.2f, 4, 5, kWhite);
                        }});
    pictures.push_back({"fruit", 24, 24, 0, [](Cell& c) {
                            c.Circle(12, 10, 8.5f, kGreen);
                            c.Rect(11, 17, 13, 22, kInk);
                            c.Triangle(13, 19, 20, 22, 14, 16, kGreen);
                        }});
    const Rgba pairColours[4] = {kBlue, kPurple, kOrange, kGreen};
    // Even numbers are rounded squares and odd ones triangles, so the four differ in shape as well
    // as colour only between neighbours; 0 and 2 differ by colour alone, as do 1 and 3.
    for (int32_t i = 0; i < 4; ++i)
    {
        const Rgba colour = pairColours[i];
        pictures.push_back({FormatString("pair-%d", i), 24, 24, 0, [colour, i](Cell& c) {
                                if (i % 2 == 0)
                                    c.RoundRect(3, 3, 21, 21, 5, colour);
                                else
                                    c.Triangle(2, 3, 22, 3, 12, 22, colour);
                                c.Circle(12, 10, 3, kWhite);
                            }});
    }
    pictures.push_back({"bomb", 28, 28, 0, [](Cell& c) {
                            c.Circle(13, 12, 10.5f, kInk);
                            c.Circle(10, 15, 2.5f, kGrey);
                            c.Rect(12, 21, 15, 26, kGrey);
                            c.Circle(15, 26, 2, kOrange);
                        }});
    for (int32_t i = 0; i < 2; ++i)
    {
        const Rgba fill = i == 0 ? kRed : kYellow, edge = i == 0 ? kRedDark : kYellowDark;
        // Same shapes and places as "bomb", so the three can stand in for one another without a
        // shift.
        pictures.push_back({i == 0 ? "bomb-red" : "bomb-yellow", 28, 28, 0, [fill, edge](Cell& c) {
                                c.Circle(13, 12, 10.5f, edge);
                                c.Circle(13, 12, 8.5f, fill);
                                c.Circle(10, 15, 2.5f, kWhite);
                                c.Rect(12, 21, 15, 26, kGrey);
                                c.Circle(15, 26, 2, kOrange);
                            }});
    }
    pictures.push_back({"shadow", 32, 16, 0, [](Cell& c) {
                            // An ellipse 14 by 6 pixels in radius, tested as a unit circle after
                            // scaling each axis. Inside, alpha is 90; a half covered rim pixel
                            // gets 45.
                            c.Fill({0, 0, 0, 90}, [](float x, float y) {
                                const float dx = (x - 16) / 14, dy = (y - 8) / 6;
                                return dx * dx + dy * dy <= 1;
                            });
                        }});
    pictures.push_back({"fuse-bar", 32, 6, 0, [](Cell& c) { c.RoundRect(0, 0, 32, 6, 3, kOrange); }});
    pictures.push_back({"base", 48, 24, 0, [](Cell& c) {
                            c.RoundRect(1, 1, 47, 16, 4, kGrey);
                            c.Rect(8, 16, 14, 23, kGrey);
                            c.Rect(34, 16, 40, 23, kGrey);
                        }});
    pictures.push_back({"shot-red", 12, 12, 0, [](Cell& c) { c.Circle(6, 6, 5, kRed); c.Circle(6, 6, 2, kWhite); }});
    pictures.push_back({"shot-yellow", 12, 12, 0, [](Cell& c) { c.Circle(6, 6, 5, kYellow); c.Circle(6, 6, 2, kWhite); }});
    pictures.push_back({"burst", 24, 24, 0, [](Cell& c) { c.Star(12, 12, 11.5f, 6, 8, kOrange); }});
    const char* tileNames[4] = {"tile-down", "tile-up", "tile-left", "tile-right"};
    for (int32_t i = 0; i < 4; ++i)
    {
        pictures.push_back({tileNames[i], 32, 32, 0, [i](Cell& c) {
                                c.RoundRect(1, 1, 31, 31, 5, kBlue);
                                // The arrow of the tile's direction: down, up, left, right.
                                if (i == 0)
                                    c.Triangle(8, 20, 24, 20, 16, 8, kWhite);
                                else if (i == 1)
                                    c.Triangle(8, 12, 24, 12, 16, 24, kWhite);
                                else if (i == 2)
                                    c.Triangle(20, 8, 20, 24, 8, 16, kWhite);
                                else
                                    c.Triangle(12, 8, 12, 24, 24, 16, kWhite);
                            }});
    }
    pictures.push_back({"hint-arrow", 24, 24, 0, [](Cell& c) { PaintArrowUp(c, 12, 13, 9, kWhite); }});
    pictures.push_back({"hint-finger", 24, 24, 0, [](Cell& c) {
                            c.Circle(12, 8, 7, kWhite);
                            c.RoundRect(9, 8, 15, 22, 3, kWhite);
                        }});
    pictures.push_back({"wobbler-0", 24, 24, 0, [](Cell& c) { c.Triangle(2, 3, 22, 3, 12, 22, kPurple); }});
    pictures.push_back({"wobbler-1", 24, 24, 0, [](Cell& c) { c.RoundRect(3, 3, 21, 21, 3, kOrange); }});
    // The halves share the edge x = 12, a pixel boundary, so no pixel is split between them. Along
    // a line through pixels, two partial coverages would blend to less than full and show a seam.
    pictures.push_back({"wobbler-2", 24, 24, 0, [](Cell& c) {
                            c.Triangle(12, 1, 23, 12, 12, 23, kGreen);
                            c.Triangle(12, 1, 1, 12, 12, 23, kGreen);
                        }});
    pictures.push_back({"bumper", 32, 32, 0, [](Cell& c) {
                            c.RoundRect(0, 0, 32, 32, 6, kGrey);
                            c.RoundRect(3, 3, 29, 29, 4, {160, 164, 176, 255});
                        }});
    pictures.push_back({"carrier", 32, 32, 0, [](Cell& c) { c.Ring(16, 16, 15, 11, kBlue); }});
    pictures.push_back({"eater", 32, 32, 0, [](Cell& c) {
                            c.Circle(16, 16, 14, kPurple);
                            c.Triangle(16, 16, 31, 24, 31, 8, {0, 0, 0, 0});
                            c.Triangle(16, 16, 30, 22, 30, 10, kInk);
                        }});
    pictures.push_back({"danger", 32, 32, 0, [](Cell& c) { c.Star(16, 16, 15, 8, 8, kInk); }});
    pictures.push_back({"target", 24, 24, 0, [](Cell& c) {
                            c.Ring(12, 12, 11, 8, kRed);
                            c.Circle(12, 12, 4, kRed);
                        }});
    pictures.push_back({"absorber", 32, 32, 0, [](Cell& c) { c.RoundRect(1, 1, 31, 31, 3, {90, 90, 110, 255}); }});
    pictures.push_back({"faller", 24, 24, 0, [](Cell& c) {
                            c.Circle(12, 12, 9, kBlue);
                            c.Circle(12, 12, 4, kWhite);
                        }});
    pictures.push_back({"spinner", 24, 24, 0, [](Cell& c) {
                            c.Rect(10, 1, 14, 23, kWhite);
                            c.Rect(1, 10, 23, 14, kWhite);
                        }});
    pictures.push_back({"breather", 32, 32, 0, [](Cell& c) { c.Star(16, 16, 15, 7, 5, kYellow); }});
    pictures.push_back({"dot", 8, 8, 0, [](Cell& c) {
                            c.Circle(4, 4, 3.5f, {255, 255, 255, 110});
                            c.Circle(4, 4, 2.2f, kWhite);
                        }});
    pictures.push_back({"white", 4, 4, 0, [](Cell& c) { c.Rect(0, 0, 4, 4, kWhite); }});
    // The border equals the corner radius here and in "ui-panel", so the rounded corners lie
    // wholly within it and the parts between are straight.
    pictures.push_back({"ui-button", 48, 24, 8, [](Cell& c) { c.RoundRect(0, 0, 48, 24, 8, kWhite); }});
    pictures.push_back({"ui-panel", 48, 48, 12, [](Cell& c) { c.RoundRect(0, 0, 48, 48, 12, kWhite); }});
    pictures.push_back({"ui-bar", 32, 8, 0, [](Cell& c) { c.Rect(0, 0, 32, 8, kWhite); }});
    pictures.push_back({"ui-badge", 16, 16, 0, [](Cell& c) { c.Circle(8, 8, 7.5f, kRed); }});
    pictures.push_back({"ui-coin", 16, 16, 0, [](Cell& c) {
                            c.Circle(8, 8, 7.5f, kYellowDark);
                            c.Circle(8, 8, 5.5f, kYellow);
                        }});
    pictures.push_back({"ui-check", 16, 16, 0, [](Cell& c) {
                            c.Triangle(1, 8, 6, 2, 6, 6, kGreen);
                            c.Triangle(6, 2, 15, 13, 6, 6, kGreen);
                        }});
    pictures.push_back({"ui-pause", 24, 24, 0, [](Cell& c) {
                            c.Circle(12, 12, 11.5f, kWhite);
                            c.Rect(7, 6, 10.5f, 18, kInk);
                            c.Rect(13.5f, 6, 17, 18, kInk);
                        }});
    return pictures;
}

struct Atlas
{
    std::vector<SpriteEntry> sprites;
    std::vector<uint8_t> pixels;
};

// Shelf packing, tallest first (then by name), one pixel of space around
// each cell so that bilinear sampling never reaches a neighbour.
Atlas PaintAtlas()
{
    std::vector<Picture> pictures = MakePictures();
    std::vector<size_t> order(pictures.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Height first keeps the shelves tight, and the name settles equal heights, so the same
    // pictures give the same layout whatever their order in the list.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (pictures[a].height != pictures[b].height)
            return pictures[a].height > pictures[b].height;
        return pictures[a].name < pictures[b].name;
    });
    Atlas atlas;
    atlas.pixels.assign(size_t(kAtlasSide * kAtlasSide * 4), 0);
    int32_t x = 1, y = 1, shelf = 0;
    for (size_t index : order)
    {
        const Picture& picture = pictures[index];
        // The extra 1 is the free pixel on the right. x moves on by width + 2, one spare pixel for
        // each of two neighbours: "ui-panel", 48 high and wide, is the tallest and goes to (1, 1),
        // the next cell starts at x = 51, and the second shelf at y = 1 + 48 + 2 = 51.
        if (x + picture.width + 1 > kAtlasSide)
        {
            x = 1;
            y += shelf + 2;
            shelf = 0;
        }
        if (y + picture.height + 1 > kAtlasSide)
        {
            // Stops at the first picture that does not fit: it and those after it in the sorted
            // order get no entry, and so no sprite.
            ErrorString(FormatString("Game art: the atlas has no room for \"%s\".", picture.name.c_str()));
            break;
        }
        Cell cell(picture.width, picture.height);
        picture.paint(cell);
        for (int32_t py = 0; py < picture.height; ++py)
        {
            for (int32_t px = 0; px < picture.width; ++px)
            {
                const Rgba& p = cell.At(px, py);
                // Cell rows and atlas rows both run bottom-up, so nothing is flipped.
                uint8_t* out = &atlas.pixels[size_t(((y + py) * kAtlasSide + x + px) * 4)];
                out[0] = p.r;
                out[1] = p.g;
                out[2] = p.b;
                out[3] = p.a;
            }
        }
        atlas.sprites.push_back({picture.name, x, y, picture.width, picture.height, picture.border});
        x += picture.width + 2;
        shelf = std::max(shelf, picture.height);
    }
    // Leaves the entries in name order, which is also the order in which AddArt makes and places
    // the sprites.
    std::sort(atlas.sprites.begin(), atlas.sprites.end(),
              [](const SpriteEntry& a, const SpriteEntry& b) { return a.name < b.name; });
    return atlas;
}

const Atlas& GetAtlas()
{
    // Painted on the first call only. ForgetArt leaves it alone, so a second AddArt reuses the
    // same pixels, and the references handed out by GetSprites and GetAtlasPixels stay valid.
    static const Atlas s_Atlas = PaintAtlas();
    return s_Atlas;
}

// Plain pointers from the last AddArt; clearing them destroys no object.
std::map<std::string, Sprite*> s_Sprites;
Texture2D* s_Texture = nullptr;

// Expects a newly produced sprite whose mesh is still empty: vertices are appended, while the
// indices count from 0. Null when the builder produces none.
Sprite* MakeSprite(PlayerDataBuilder& builder, Texture2D& texture, const SpriteEntry& entry)
{
    Sprite* sprite = builder.Produce<Sprite>();
    if (sprite == nullptr)
        return nullptr;
    const float w = float(entry.width), h = float(entry.height);
    sprite->SetName(entry.name.c_str());
    sprite->SetRect(Rectf(float(entry.x), float(entry.y), w, h));
    sprite->SetPixelsToUnits(kPixelsPerUnit);
    if (entry.border > 0)
    {
        const float b = float(entry.border);
        sprite->SetBorder(Vector4f(b, b, b, b));
    }
    SpriteRenderData& data = sprite->GetRenderData();
    data.texture = &texture;
    data.textureRect = Rectf(float(entry.x), float(entry.y), w, h);
    // Texels from unit positions: u = x * ppu + the rectangle's centre.
    data.uvTransform = Vector4f(kPixelsPerUnit, float(entry.x) + w / 2, kPixelsPerUnit, float(entry.y) + h / 2);
    SharedSpriteRenderData& mesh = *data.GetSharedData();
    // Half the size in world units, so the quad is centred on the sprite's origin.
    const float hx = w / 2 / kPixelsPerUnit, hy = h / 2 / kPixelsPerUnit;
    const float corners[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    for (const auto& corner : corners)
    {
        SpriteVertex vertex{};
        vertex.pos = Vector3f(corner[0], corner[1], 0.0f);
        // Scaling the corner back to pixels gives plus or minus half the cell, so the quad samples
        // exactly its own cell. At x = 51 and width 32 the centre is 67 and the sides fall on
        // texels 51 and 83, then divided by the atlas side.
        vertex.uv = Vector2f((float(entry.x) + w / 2 + corner[0] * kPixelsPerUnit) / float(kAtlasSide),
                             (float(entry.y) + h / 2 + corner[1] * kPixelsPerUnit) / float(kAtlasSide));
        mesh.vertices.push_back(vertex);
    }
    // Two counterclockwise triangles sharing the diagonal from bottom left to top right.
    mesh.indices = {0, 1, 2, 2, 3, 0};
    return sprite;
}
}

const std::vector<SpriteEntry>& GetSprites() { return GetAtlas().sprites; }
const std::vector<uint8_t>& GetAtlasPixels() { return GetAtlas().pixels; }

bool AddArt(PlayerDataBuilder& builder, const std::string& fileName)
{
    // Comes first so that a failed run leaves no pointers from an earlier one to be found.
    ForgetArt();
    Texture2D* texture = builder.Produce<Texture2D>();
    if (texture == nullptr || !texture->InitTexture(kAtlasSide, kAtlasSide, kTexFormatRGBA32, 0, 1, -1, 0))
        return false;
    texture->SetName("GameAtlas");
    // Bilinear, clamped: sprites sample inside their own cells.
    texture->SetFilterMode(1);
    texture->SetWrapMode(1);
    ImageReference level;
    if (!texture->GetWriteImageReference(level, 0, 0))
        return false;
    const std::vector<uint8_t>& pixels = GetAtlasPixels();
    // Copied row by row through GetRowPtr, so the image's rows need not lie as tightly packed as
    // the buffer's.
    for (int32_t y = 0; y < kAtlasSide; ++y)
        std::copy(pixels.begin() + y * kAtlasSide * 4, pixels.begin() + (y + 1) * kAtlasSide * 4, level.GetRowPtr(y));
    bool ok = builder.Place(fileName, texture) != 0;
    s_Texture = texture;
    for (const SpriteEntry& entry : GetSprites())
    {
        Sprite* sprite = MakeSprite(builder, *texture, entry);
        if (sprite == nullptr || builder.Place(fileName, sprite) == 0)
        {
            // One failed sprite makes the result false but does not stop the others. It is not
            // stored, so FindSprite gives null for its name.
            ok = false;
            continue;
        }
        s_Sprites[entry.name] = sprite;
    }
    return ok;
}

Sprite* FindSprite(const std::string& name)
{
    auto it = s_Sprites.find(name);
    return it != s_Sprites.end() ? it->second : nullptr;
}

Texture2D* GetAtlasTexture() { return s_Texture; }

void ForgetArt()
{
    s_Sprites.clear();
    s_Texture = nullptr;
}
}
