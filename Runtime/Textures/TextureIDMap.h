#pragma once
// TextureIDMap: which texture object owns the device texture of each texture
// ID (uploads register their IDs, clean-up erases them); the OpenGL ES
// device finds the render texture behind an ID through it. Created when the
// texture classes initialise, freed at their clean-up; until then Insert
// and Erase do nothing and Find answers null.
//
// Main thread only (no lock).

#include "Runtime/Textures/TextureSettings.h"

class Texture;

namespace TextureIDMap
{
void Initialize();
void Cleanup();
// Keeps an existing entry (the same owner uploads again).
void Insert(TextureID texture, Texture* owner);
// True when an entry was removed.
bool Erase(TextureID texture);
// The owner of the ID, null when none.
Texture* Find(TextureID texture);
}
