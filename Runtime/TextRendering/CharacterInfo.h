#pragma once
// One glyph record of a font: where the glyph lies in the font's texture
// (uv, 0..1), its quad relative to the pen on the base line (vert, font
// units, y up with a negative height) and how far it moves the pen. Size,
// style and the last frame it was used are run-time keys, never stored.

#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/TransferMath.h"
#include "Runtime/Serialize/VersionedRead.h"

struct CharacterInfo
{
    // An index with every bit set in a stored record stands for the
    // record's position in the font's record list.
    static constexpr uint32_t kIndexFromPosition = 0xFFFFFFFFu;

    uint32_t index = kIndexFromPosition;
    Rectf uv = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    Rectf vert = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    float advance = 0.0f;
    int32_t size = 0;
    int32_t style = 0;
    int32_t lastUsedInFrame = 0;
    bool flipped = false;

    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

template<class TransferFunction>
void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(advance, "advance");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
    // Records older than version 2 kept no advance of their own (an older
    // "width" reaches it through the rename the font engine registers);
    // their quad's width was the advance.
    if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
    {
        if (!transfer.IsStoredVersion(2))
            advance = vert.width;
    }
}
