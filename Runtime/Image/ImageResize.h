#pragma once
// High-quality resampling between two views of the same scaling format
// (Alpha8, RGB24, BGR24, RGBA32, BGRA32, ARGB32, RGBFloat, ARGBFloat,
// RGBAFloat) through stb_image_resize, whose implementation is compiled
// here with its working memory routed to the TempAlloc label.

#include "Runtime/Image/ImageReference.h"

// False (logged) when the format is not a scaling format, the formats
// differ, a side is longer than 65535 pixels or the library fails.
bool ResizeImageHighQuality(const ImageReference& source, const ImageReference& destination);
