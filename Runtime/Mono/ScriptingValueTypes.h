#pragma once
// Native mirrors of the managed value types that internal calls pass and that
// have no engine type of the same layout (the math types cross as Vector3f,
// Quaternionf, ColorRGBAf, Rectf, Matrix4x4f, AABB and Ray). A binding that
// reads or writes one of the records declared here defines its fields in the
// managed layout; the internal-call prototypes only need the names.

#include <cstdint>

#include "Runtime/Math/Vector2.h"

struct ScriptingDrawTextureArguments;
struct ScriptingKeyboardArguments;
struct ScriptingNetworkMessageInfo;
struct ScriptingNetworkPlayer;
struct ScriptingNetworkViewID;
struct ScriptingRaycastHit;
struct ScriptingRaycastHit2D;
struct ScriptingResolution;
struct ScriptingScene;
struct ScriptingStyleDrawArguments;
struct ScriptingStyleTextSelectionArguments;

// TavixEngine.Touch, returned by value: the first 68 bytes of a touch-table
// entry (17 words).
struct ScriptingTouch
{
    int32_t fingerId;
    Vector2f position;  // pixels
    Vector2f rawPosition;
    Vector2f positionDelta;
    float timeDelta;  // seconds since the last change
    int32_t tapCount;
    int32_t phase;
    int32_t type;
    float pressure;  // 1 when not reported
    float maximumPossiblePressure;  // 1 when not reported
    float radius;
    float radiusVariance;
    float altitudeAngle;
    float azimuthAngle;
};
static_assert(sizeof(ScriptingTouch) == 68, "TavixEngine.Touch is 17 words");
