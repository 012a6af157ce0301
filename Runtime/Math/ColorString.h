#pragma once
// Colours from text, as the text generator's colour tags write them: '#'
// followed by 3, 4, 6 or 8 hex digits (red, green, blue, optionally alpha;
// one digit stands for itself doubled), or one of 22 colour names compared
// without regard to ASCII case. Pure: any thread.

#include "Runtime/Math/Color.h"

// True on success. The colour is opaque white (0xFFFFFFFF) on failure, and
// alpha stays 255 when the text gives none.
bool ParseColorString(const char* text, ColorRGBA32& color);
