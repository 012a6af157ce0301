#pragma once
// The text module's interface object: the one way the GUI, the UI and the
// legacy text elements reach text generation. Created and destroyed through
// the module callback block; one instance while the module is loaded.
//
// Main thread.

#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistration.h"

class TextRenderingModule : public ITextRendering
{
public:
    // The text mesh cache's operations (TextMeshCache.h); rect is
    // {x, y, width, height}.
    CachedTextMesh* GetTextGenerator(const TextMeshRequest& request) override;
    void GetCursorPosition(CachedTextMesh& mesh, const float* rect, int32_t index, float& x, float& y) override;
    int32_t GetCursorIndex(CachedTextMesh& mesh, const float* rect, float x, float y) override;
    void ClearGeneratorCache() override;
    int32_t CountCharactersInWidth(Font& font, const uint16_t* text, int32_t length, int32_t size, int32_t style,
                                   float width) override;
};

// Appends the module's creation, an empty callback and its shut-down.
void RegisterTextRenderingModule(ModuleCallbackBlock& block);
