#pragma once
// The font engine's process-wide state: started and ended with the Font
// class (its class start-up and clean-up). Faces, FreeType and the dynamic
// atlas arrive with the dynamic fonts; until then baked fonts need none of
// it, and the start-up registers what reading old files needs.
//
// Main thread.

void InitFontEngine();
void ShutdownFontEngine();
// After a font atlas changed: text built from the old atlas is dropped.
void RefreshTextAfterAtlasChange();
