#pragma once
// Refilling a system's albedo and emissive buffers at run time: per system
// from its renderers' materials (the meta pass renders their albedo and
// emission into the system's texture layout), and per renderer from a
// dynamic emissive colour. The runtime's frame step then hands the rebuilt
// buffers to the system through the kit.
//
// Threads: main thread. The buffers are the engine's until the albedo data
// command hands them over; before rewriting buffers a system already got,
// the kit's queue is flushed.

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Hash128.h"

struct RadiosityData;

// The renderer (by its "instanceHash") takes the colour (gamma space, made
// linear) as its dynamic emission; the emissive buffer is rebuilt from the
// last rendered emission texture. False (nothing changed) when a buffer is
// missing or no material of the renderer is in the system.
bool SetRendererDynamicEmission(const Hash128& instanceHash, RadiosityData* data, const ColorRGBAf& colour);
// The wildcard GUID: all 128 bits set.
Hash128 GetWildcardGuid();
