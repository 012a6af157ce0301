#pragma once
// The projection job of a shadow map: after building the caster draw list
// it computes, per light type, the matrices the casters are drawn with and
// receivers sample with: six cube faces for a point light, one frustum for
// a spot light, up to four orthographic cascades in tiles of one texture
// for a directional light, fitted tightly around the casters that matter
// (close fit) or inside a bounding sphere of each cascade's slice of the
// view, snapped to whole texels so that the shadow does not shimmer as the
// camera moves (stable fit); then every caster learns which cascades it is
// drawn into.
//
// Runs on one job worker; reads the light, the quality settings and the
// header's cull data copy; writes only the header.

#include <cstdint>

#include "Runtime/Lighting/ShadowMapJobHeader.h"

// The job function (user data: the header).
void ComputeShadowProjections(void* header);
void ComputeShadowProjections(ShadowMapJobHeader& header);

// Masks of the casters: bit c when the caster may shadow cascade c (stable
// fit: near the cascade's sphere along the light's plane; several
// cascades: inside the cascade's culling planes). One cascade with close
// fit leaves every mask 1.
void ComputeCascadeCasterMasks(dynamic_array<ShadowCasterEntry>& entries, const ShadowCascadeInfo* cascades,
                               int32_t cascadeCount, const Vector3f& right, const Vector3f& up,
                               const Vector3f& lightDirection, const ShadowCullData& cullData, bool stableFit);
