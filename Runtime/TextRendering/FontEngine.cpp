#include "Runtime/TextRendering/FontEngine.h"

#include "Runtime/Serialize/SerializeConversions.h"

void InitFontEngine()
{
    // Glyph records before version 2 named their advance "width".
    RegisterFieldRename("CharacterInfo", "width", "advance");
}

void ShutdownFontEngine() {}

void RefreshTextAfterAtlasChange() {}
