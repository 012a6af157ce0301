// The native side of TavixEngine.Gizmos: gizmos are drawn only by editing
// tools, so the player's calls do nothing.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

void Gizmos_INTERNAL_CALL_DrawLine(Vector3f*, Vector3f*) {}

void Gizmos_INTERNAL_CALL_DrawWireSphere(Vector3f*, float) {}

void Gizmos_INTERNAL_set_color(ColorRGBAf*) {}
