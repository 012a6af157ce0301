#pragma once
// The forward loop's shadow services (RenderLoopLighting's shadow entries):
// which culled lights cast shadows and which bounds receive them, a light's
// shadow map prepared for its receivers and drawn with the values its
// receivers sample (matrices, cascades, fade), and those values set for a
// receiver's pass. Installed with the rest of the lighting steps.
//
// Main thread (the render loops).

#include "Runtime/RenderLoops/RenderLoopLighting.h"

class Camera;

// The camera's shadow fade centre (the shadow sphere's) and type (1 stable
// fit, else 0) into "tavix_ShadowFadeCenterAndType"; the distances the
// loops pass to ComputeLightShadowData.
void ComputeShadowFadeCenterAndType(const Camera& camera, Vector4f& centreAndType, float& shadowDistance,
                                    float& fadeDistance);

// Fills the shadow entries of the render-loop table; puts back the
// defaults' where they are still ours.
void InstallForwardShadows(RenderLoopLighting& lighting);
void UninstallForwardShadows(RenderLoopLighting& lighting, const RenderLoopLighting& defaults);
