#pragma once
// What the graphics layer runs when device textures were made anew: every
// dynamic font's atlas is cleared (its glyphs are rendered again as text
// asks for them), then text built from the old atlases is dropped.
//
// Main thread.

void RebuildAllFontAtlases();
