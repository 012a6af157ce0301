/*
 * Creates and destroys the single text module object, publishes it as the text interface, and
 * hooks its callbacks into scene loading, graphics device rebuilds and the player loop. Generator
 * and caret requests pass through the object to TextMeshCache and the meshes it hands out. Only
 * the character count is worked out here, straight from the font's glyph advances.
 */
#include "Runtime/TextRendering/TextRenderingModule.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontAtlas.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
TextRenderingModule* s_Module = nullptr;

void ClearGeneratorCache()
{
    // The interface is null before creation and after destruction, so a callback arriving then
    // does nothing.
    if (ITextRendering* text = GetITextRendering())
        text->ClearGeneratorCache();
}

// Registered once per creation: a module made again after a shut-down
// does not find itself twice in the lists.
void UnregisterCallbacks()
{
    GlobalCallbacks::Get().didLoadScene.Unregister(&ClearGeneratorCache);
    GfxDeviceCallbacks::Get().rebuildDeviceContent.Unregister(&RebuildAllFontAtlases);
    GfxDeviceCallbacks::Get().deviceContentRebuilt.Unregister(&ClearGeneratorCache);
}

void CreateTextRenderingModule()
{
    // A repeated creation keeps the existing object, so pointers already handed out through the
    // interface stay valid.
    if (s_Module != nullptr)
        return;
    s_Module = TAVIX_NEW(TextRenderingModule, kMemFont)();
    SetITextRendering(s_Module);
    UnregisterCallbacks();
    GlobalCallbacks::Get().didLoadScene.Register(&ClearGeneratorCache);
    GfxDeviceCallbacks::Get().rebuildDeviceContent.Register(&RebuildAllFontAtlases);
    GfxDeviceCallbacks::Get().deviceContentRebuilt.Register(&ClearGeneratorCache);
    GetPlayerLoopHooks().TextRenderingFrameUpdate = &TextRenderingFrameUpdate;
}

void EmptyTextRenderingModuleCallback() {}

void DestroyTextRenderingModule()
{
    UnregisterCallbacks();
    // Clears the hook only while it still points at this module's function, so a replacement set
    // by other code survives.
    if (GetPlayerLoopHooks().TextRenderingFrameUpdate == &TextRenderingFrameUpdate)
        GetPlayerLoopHooks().TextRenderingFrameUpdate = nullptr;
    TextMeshCache::Clear();
    if (s_Module != nullptr)
        TAVIX_DELETE(s_Module, kMemFont);
    s_Module = nullptr;
    SetITextRendering(nullptr);
}
}

CachedTextMesh* TextRenderingModule::GetTextGenerator(const TextMeshRequest& request)
{
    return TextMeshCache::Get(request);
}

void TextRenderingModule::GetCursorPosition(CachedTextMesh& mesh, const float* rect, int32_t index, float& x, float& y)
{
    const Vector2f position = mesh.GetCursorPosition(Rectf(rect[0], rect[1], rect[2], rect[3]), index);
    x = position.x;
    y = position.y;
}

int32_t TextRenderingModule::GetCursorIndex(CachedTextMesh& mesh, const float* rect, float x, float y)
{
    return mesh.GetCursorIndex(Rectf(rect[0], rect[1], rect[2], rect[3]), Vector2f(x, y));
}

void TextRenderingModule::ClearGeneratorCache()
{
    TextMeshCache::Clear();
}

// Returns how many leading characters fit in width, adding advances until the sum exceeds it. With
// advances of 10 and a width of 25, the sums run 10, 20, 30, so index 2 overflows and the result
// is 2. A sum equal to the width still fits.
int32_t TextRenderingModule::CountCharactersInWidth(Font& font, const uint16_t* text, int32_t length, int32_t size,
                                                    int32_t style, float width)
{
    if (text == nullptr || length <= 0)
        return 0;
    // Must come before the loop, which reads advances for the same size and style.
    font.EnsureCharactersInAtlas(text, length, nullptr, 0, size, uint32_t(style), 1.0f);
    float sum = 0.0f;
    for (int32_t i = 0; i < length; ++i)
    {
        const float advance = font.GetGlyphAdvance(text[i], size, uint32_t(style));
        // A zero advance abandons the whole count, so callers must handle -1 apart from 0, which
        // means empty text or a first character that is too wide.
        if (advance == 0.0f)
            return -1;
        sum += advance;
        if (sum > width)
            return i;
    }
    return length;
}

void RegisterTextRenderingModule(ModuleCallbackBlock& block)
{
    block.AddCreation(&CreateTextRenderingModule);
    block.AddPerModule(&EmptyTextRenderingModuleCallback);
    block.AddCleanup(&DestroyTextRenderingModule);
}
