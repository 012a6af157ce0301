#pragma once
// The probe lighting of one renderer: whether it takes its ambient light
// from light probes.
//
// Pure reads of the renderer: any thread while the renderer lives.

class BaseRenderer;

// True when the renderer interpolates the scene's probes (usage 1, with
// tetrahedra) or takes one stored probe (usage 2, with probes), and has
// neither lightmap (both indices 0xFFFE or above).
bool RendererUsesLightProbes(const BaseRenderer& renderer, bool interpolationPossible, bool indexedProbesPossible);
