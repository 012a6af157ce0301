#pragma once
// Rich-text markup: the runs a text's tags become and the format stack the
// layout applies them to.
//
// Tags (names compared without regard to ASCII case): <b>, <i>,
// <color=value>, <size=n>, <material=n> and their closing forms, and
// <quad attributes>, an inline image whose colour, size and material apply
// to the image alone. The runs are checked as a whole: a closing tag that
// does not close the innermost open one, or a tag left open, turns the whole
// text back into plain text, markup included. Text is untrusted: every scan
// stays inside it, a value running to the end of the text ends there.
//
// Main thread (the layout's callers); the parser keeps no state of its own.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color.h"

enum TextFormatFlags : uint32_t
{
    kFormatBold = 1u << 0,
    kFormatItalic = 1u << 1,
    kFormatColor = 1u << 2,
    kFormatSize = 1u << 3,
    kFormatMaterial = 1u << 4,
    kFormatImage = 1u << 5,
    kFormatClosing = 1u << 15,
    kFormatKindMask = 0x7FFFu,
};

// One tag; every field is 32 bits (the font's atlas code reads them too).
struct TextFormatRun
{
    int32_t start = 0;      // the tag's "<"
    int32_t length = 0;     // "<" to ">" inclusive; 0 for an image's closing run
    int32_t reserved = 0;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int32_t size = 0;
    int32_t material = 0;
    float imageX = 0.0f;
    float imageY = 0.0f;
    float imageWidth = 1.0f;
    float imageHeight = 1.0f;
    uint32_t flags = kFormatClosing;

    bool IsClosing() const { return (flags & kFormatClosing) != 0; }
    uint32_t Kind() const { return flags & kFormatKindMask; }
};
static_assert(sizeof(TextFormatRun) == 44, "every field of a run is 32 bits");

// Parses the markup of text[0, length) into runs (emptied first). The
// nesting check uses `scratch`. Both arrays keep their memory across calls.
void ParseRichText(const uint16_t* text, int32_t length, dynamic_array<TextFormatRun>& runs,
                   dynamic_array<uint32_t>& scratch);

struct TextFormat
{
    int32_t style;
    ColorRGBA32 color;
    int32_t size;
    int32_t material;
};

// The bottom entry holds the text's own format and is never popped.
class TextFormatStack
{
public:
    explicit TextFormatStack(dynamic_array<TextFormat>& storage, const TextFormat& base) : m_Entries(storage)
    {
        m_Entries.clear();
        m_Entries.push_back(base);
    }
    const TextFormat& Top() const { return m_Entries.back(); }
    // A closing run pops; any other pushes a copy of the top with the run's
    // style bits added and its colour, size and material where it sets them.
    void Apply(const TextFormatRun& run);

private:
    dynamic_array<TextFormat>& m_Entries;
};
