#include "Runtime/TextRendering/FontEngine.h"

#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/TextRendering/TextScriptingClasses.h"

void InitFontEngine()
{
    // Glyph records before version 2 named their advance "width".
    RegisterFieldRename("CharacterInfo", "width", "advance");
    RegisterTextScriptingClasses();
}

void ShutdownFontEngine() {}

void RefreshTextAfterAtlasChange() {}
