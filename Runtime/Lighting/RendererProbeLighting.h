#pragma once
// The probe lighting of one renderer: whether it takes its ambient light
// from light probes, the SH it gets (its probes', or the default given),
// and its reflection probe record.
//
// Main thread (the render loops): the light-probe interpolation stores the
// cell it ended in as the renderer's next hint.

#include "Runtime/Math/SphericalHarmonicsL2.h"

class BaseRenderer;
class AABB;
struct ReflectionProbeRecord;

// True when the renderer interpolates the scene's probes (usage 1, with
// tetrahedra) or takes one stored probe (usage 2, with probes), and has
// neither lightmap (both indices 0xFFFE or above).
bool RendererUsesLightProbes(const BaseRenderer& renderer, bool interpolationPossible, bool indexedProbesPossible);

// Usage 2: the stored probe of the renderer's light probe index (false when
// there is none). Usage 1: the scene's probes interpolated at the anchor's
// position (else the bounds centre) from the renderer's hint, which takes
// the cell found; true. Usage 0, or no lightmap settings: false.
bool InterpolateRendererLightProbes(BaseRenderer& renderer, const AABB& worldBounds, SphericalHarmonicsL2& sh);

// The renderer's probe SH when useProbes is set and the interpolation
// succeeds; otherwise the default SH.
void GetRendererProbeSH(BaseRenderer& renderer, const AABB& worldBounds, const SphericalHarmonicsL2& defaultSH,
                        bool useProbes, SphericalHarmonicsL2& sh);

// Reflection probe usage 1 or more: the manager's record for the bounds,
// the anchor and the usage; otherwise (or without a manager) the default.
void GetRendererReflectionData(const BaseRenderer& renderer, const AABB& worldBounds,
                               const ReflectionProbeRecord& defaultRecord, ReflectionProbeRecord& record);
