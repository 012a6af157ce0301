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
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"

struct RadiosityData;

// The system's albedo and emission rendered again through the meta pass
// (at twice the albedo texture size, dilated with the chart mask and
// reduced) into its texture data, and its albedo and emissive buffers
// initialised from them; emission disabled fills the emission data with
// zeros. False when the runtime, the system's data or a buffer is missing,
// or a render fails.
bool UpdateSystemAlbedoAndEmission(const Hash128& inputSystemHash, bool renderEmission);
// The entry's scale-offset e taken relative to the renderer's own s:
// (e.sx / s.sx, e.sy / s.sy, e.ox - e.sx s.ox / s.sx, e.oy - e.sy s.oy / s.sy);
// e unchanged where s has a zero scale.
Vector4f ReexpressLightmapST(const Vector4f& entry, const Vector4f& own);

// The renderer (by its "instanceHash") takes the colour (gamma space, made
// linear) as its dynamic emission; the emissive buffer is rebuilt from the
// last rendered emission texture. False (nothing changed) when a buffer is
// missing or no material of the renderer is in the system.
bool SetRendererDynamicEmission(const Hash128& instanceHash, RadiosityData* data, const ColorRGBAf& colour);
// The wildcard GUID: all 128 bits set.
Hash128 GetWildcardGuid();
