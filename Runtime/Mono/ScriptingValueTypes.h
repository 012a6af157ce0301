#pragma once
// Native mirrors of the managed value types that internal calls pass and that
// have no engine type of the same layout (the math types cross as Vector3f,
// Quaternionf, ColorRGBAf, Rectf, Matrix4x4f, AABB and Ray). A binding that
// reads or writes one of the records declared here defines its fields in the
// managed layout; the internal-call prototypes only need the names.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingTypes.h"

struct ScriptingNetworkMessageInfo;
struct ScriptingNetworkPlayer;
struct ScriptingNetworkViewID;
struct ScriptingResolution;

// TavixEngine.Internal_DrawArguments: what GUIStyle.Draw hands the native
// style (40 bytes; the flags 0 or 1).
struct ScriptingStyleDrawArguments
{
    intptr_t target;  // the native style
    Rectf position;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
};
static_assert(sizeof(ScriptingStyleDrawArguments) == 40 && offsetof(ScriptingStyleDrawArguments, isHover) == 24);

// TavixEngine.Internal_DrawWithTextSelectionArguments (88 bytes).
struct ScriptingStyleTextSelectionArguments
{
    intptr_t target;
    Rectf position;
    int32_t firstSelected;
    int32_t lastSelected;
    ColorRGBAf cursorColor;
    ColorRGBAf selectionColor;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
    int32_t drawSelectionAsComposition;
};
static_assert(sizeof(ScriptingStyleTextSelectionArguments) == 88 &&
              offsetof(ScriptingStyleTextSelectionArguments, selectionColor) == 48 &&
              offsetof(ScriptingStyleTextSelectionArguments, drawSelectionAsComposition) == 80);

// TavixEngine.TouchScreenKeyboard_InternalConstructorHelperArguments: the
// keyboard type and four flags (0 or 1), 32 bits each.
struct ScriptingKeyboardArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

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

// TavixEngine.SceneManagement.Scene: the scene manager's handle of a scene.
struct ScriptingScene
{
    int32_t handle;
};
static_assert(sizeof(ScriptingScene) == 4, "TavixEngine.SceneManagement.Scene is one word");

// TavixEngine.RaycastHit: what a 3D cast hit (48 bytes; arrays of hits use
// this stride).
struct ScriptingRaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID;
    float distance;
    Vector2f uv;  // the hit face's coordinates
    ScriptingObject* collider;
};
static_assert(sizeof(ScriptingRaycastHit) == 48 && offsetof(ScriptingRaycastHit, collider) == 40);

// TavixEngine.RaycastHit2D: what a 2D cast hit (40 bytes).
struct ScriptingRaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    ScriptingObject* collider;
};
static_assert(sizeof(ScriptingRaycastHit2D) == 40 && offsetof(ScriptingRaycastHit2D, collider) == 32);

// TavixEngine.SortingLayer: the layer's unique identifier.
struct ScriptingSortingLayer
{
    int32_t id;
};
static_assert(sizeof(ScriptingSortingLayer) == 4, "TavixEngine.SortingLayer is one word");

// TavixEngine.InternalDrawTextureArguments: a screen-space texture draw of
// the GUI (72 bytes).
struct ScriptingDrawTextureArguments
{
    Rectf screenRect;
    ScriptingObject* texture;
    Rectf sourceRect;  // normalised texture coordinates
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    uint8_t color[4];  // Color32
    int32_t alignment;  // zero
    ScriptingObject* material;
};
static_assert(sizeof(ScriptingDrawTextureArguments) == 72 && offsetof(ScriptingDrawTextureArguments, texture) == 16 &&
              offsetof(ScriptingDrawTextureArguments, sourceRect) == 24 &&
              offsetof(ScriptingDrawTextureArguments, leftBorder) == 40 &&
              offsetof(ScriptingDrawTextureArguments, color) == 56 &&
              offsetof(ScriptingDrawTextureArguments, alignment) == 60 &&
              offsetof(ScriptingDrawTextureArguments, material) == 64);

// TavixEngine.TextGenerationSettings: what a text layout depends on beside
// the text (96 bytes).
struct ScriptingTextGenerationSettings
{
    ScriptingObject* font;
    ColorRGBAf color;
    int32_t fontSize;
    float lineSpacing;
    uint8_t richText;
    float scaleFactor;
    int32_t fontStyle;
    int32_t textAnchor;
    uint8_t alignByGeometry;
    uint8_t resizeTextForBestFit;
    int32_t resizeTextMinSize;
    int32_t resizeTextMaxSize;
    uint8_t updateBounds;
    int32_t verticalOverflow;
    int32_t horizontalOverflow;
    Vector2f generationExtents;
    Vector2f pivot;
    uint8_t generateOutOfBounds;
};
static_assert(sizeof(ScriptingTextGenerationSettings) == 96 && offsetof(ScriptingTextGenerationSettings, color) == 8 &&
              offsetof(ScriptingTextGenerationSettings, richText) == 32 &&
              offsetof(ScriptingTextGenerationSettings, scaleFactor) == 36 &&
              offsetof(ScriptingTextGenerationSettings, alignByGeometry) == 48 &&
              offsetof(ScriptingTextGenerationSettings, resizeTextMinSize) == 52 &&
              offsetof(ScriptingTextGenerationSettings, updateBounds) == 60 &&
              offsetof(ScriptingTextGenerationSettings, verticalOverflow) == 64 &&
              offsetof(ScriptingTextGenerationSettings, generationExtents) == 72 &&
              offsetof(ScriptingTextGenerationSettings, pivot) == 80 &&
              offsetof(ScriptingTextGenerationSettings, generateOutOfBounds) == 88);
