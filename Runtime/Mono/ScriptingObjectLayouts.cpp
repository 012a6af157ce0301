/*
 * Compares the field offsets and sizes of the loaded managed classes with those the native side
 * was compiled for, logging an error for each difference. Static asserts tie the C++ structs to
 * the shared offset constants at build time; CheckScriptingObjectLayouts then puts the managed
 * classes through the wrapper, native-handle and value-type checks. A mismatch does not end the
 * run, so one start reports all of them. A null class passes, except for the engine's Object
 * class, without which the check fails at once.
 */
#include "Runtime/Mono/ScriptingObjectLayouts.h"

#include <cstddef>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingFields.h"
#include "Runtime/Mono/ScriptingValueTypes.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// What native code reads and writes, as C++ sees it.
struct ScriptingWrapperLayout
{
    // The two leading pointers stand for Mono's object header. With 8-byte pointers they fill 16
    // bytes, so instanceID lies at 16; its 4 bytes and 4 of padding put cachedPtr at 24.
    void* vtable;
    void* synchronisation;
    int32_t instanceID;
    void* cachedPtr;
};
// Changing the struct or the constant alone stops the build here, before native code can use a
// wrong offset.
static_assert(offsetof(ScriptingWrapperLayout, instanceID) == kScriptingWrapperInstanceIDOffset);
static_assert(offsetof(ScriptingWrapperLayout, cachedPtr) == kScriptingWrapperCachedPtrOffset);

struct ScriptingNativeHandleLayout
{
    void* vtable;
    void* synchronisation;
    // The first field after the header, hence offset 16 with 8-byte pointers.
    void* ptr;
};
static_assert(offsetof(ScriptingNativeHandleLayout, ptr) == kScriptingNativeHandlePtrOffset);

// The value types that cross by address, with the engine's types of the same bytes.
struct ValueTypeLayout
{
    const char* name;
    int32_t size;
    // Counted from the start of the value, without an object header; -1 when there is no collider
    // field to check.
    int32_t colliderOffset;
};
// Sizes come from sizeof where a native type is at hand, so a change to that type shows up as a
// mismatch with the managed one. Apart from the collider, field order is not compared and has to
// be kept in step by hand.
const ValueTypeLayout kValueTypeLayouts[] = {
    {"Vector2", int32_t(sizeof(Vector2f)), -1},
    {"Vector3", int32_t(sizeof(Vector3f)), -1},
    {"Vector4", int32_t(sizeof(Vector4f)), -1},
    {"Quaternion", int32_t(sizeof(Quaternionf)), -1},
    {"Matrix4x4", int32_t(sizeof(Matrix4x4f)), -1},
    {"Color", int32_t(sizeof(ColorRGBAf)), -1},
    {"Color32", int32_t(sizeof(ColorRGBA32)), -1},
    {"Rect", int32_t(sizeof(Rectf)), -1},
    {"Bounds", int32_t(sizeof(AABB)), -1},
    {"Ray", int32_t(sizeof(Ray)), -1},
    {"Plane", int32_t(sizeof(Plane)), -1},
    {"LayerMask", int32_t(sizeof(int32_t)), -1},
    {"RaycastHit", int32_t(sizeof(ScriptingRaycastHit)), int32_t(offsetof(ScriptingRaycastHit, collider))},
    {"RaycastHit2D", int32_t(sizeof(ScriptingRaycastHit2D)), int32_t(offsetof(ScriptingRaycastHit2D, collider))},
    {"Touch", int32_t(sizeof(ScriptingTouch)), -1},
    {"SortingLayer", int32_t(sizeof(ScriptingSortingLayer)), -1},
    {"InternalDrawTextureArguments", int32_t(sizeof(ScriptingDrawTextureArguments)), -1},
    {"TextGenerationSettings", int32_t(sizeof(ScriptingTextGenerationSettings)), -1},
    {"Internal_DrawArguments", int32_t(sizeof(ScriptingStyleDrawArguments)), -1},
    {"Internal_DrawWithTextSelectionArguments", int32_t(sizeof(ScriptingStyleTextSelectionArguments)), -1},
    // The text module's records (TextRendering/UIVertex.h holds them to the same sizes).
    {"UIVertex", 60, -1},
    {"UICharInfo", 12, -1},
    {"UILineInfo", 12, -1},
};
// The table accepts whatever sizeof yields; these literals pin the native types themselves.
// Vector3f, for instance, must stay three 4-byte floats, 12 bytes, with no padding to 16.
static_assert(sizeof(Vector2f) == 8 && sizeof(Vector3f) == 12 && sizeof(Vector4f) == 16 && sizeof(Quaternionf) == 16);
static_assert(sizeof(Matrix4x4f) == 64 && sizeof(ColorRGBAf) == 16 && sizeof(ColorRGBA32) == 4 && sizeof(Rectf) == 16);
static_assert(sizeof(AABB) == 24 && sizeof(Ray) == 24 && sizeof(Plane) == 16);

bool CheckField(ScriptingClass* klass, const char* fieldName, int32_t expected)
{
    ScriptingField* field = ScriptingClassGetField(klass, fieldName);
    // A missing field becomes -1, which equals none of the expected offsets, so missing and
    // misplaced fields share the error path below.
    const int32_t offset = field != nullptr ? ScriptingFieldGetOffset(field) : -1;
    if (offset == expected)
        return true;
    // Completes the sentence of the message: "keeps m_Ptr at offset 24" or "keeps m_Ptr nowhere".
    const std::string where = field != nullptr ? FormatString("at offset %d", offset) : std::string("nowhere");
    ErrorString(FormatString("The managed class %s.%s keeps %s %s, where the engine expects offset %d: the script "
                             "assembly does not match this engine.",
                             ScriptingClassGetNamespace(klass), ScriptingClassGetName(klass), fieldName,
                             where.c_str(), expected));
    return false;
}
}

// The null pair ends the loop in CheckScriptingObjectLayouts, so new entries must go before it.
const char* const kScriptingNativeHandleClasses[][2] = {
    {"TavixEngine", "AsyncOperation"},
    {"TavixEngine", "AssetBundleCreateRequest"},
    {"TavixEngine", "AssetBundleRequest"},
    {"TavixEngine", "ResourceRequest"},
    {"TavixEngine", "Coroutine"},
    {"TavixEngine", "Gradient"},
    {"TavixEngine", "CullingGroup"},
    {"TavixEngine", "AnimationCurve"},
    {"TavixEngine", "RectOffset"},
    {"TavixEngine", "GUIStyle"},
    {"TavixEngine", "GUIStyleState"},
    {"TavixEngine", "Event"},
    {"TavixEngine", "TouchScreenKeyboard"},
    {"TavixEngine", "BitStream"},
    {"TavixEngine", "WWW"},
    {"TavixEngine.Experimental.Director", "Playable"},
    {"TavixEngine.iOS", "ADBannerView"},
    {"TavixEngine.iOS", "ADInterstitialAd"},
    {"TavixEngine.iOS", "LocalNotification"},
    {"TavixEngine.iOS", "RemoteNotification"},
    {"TavixEngine.SocialPlatforms.GameCenter", "GcLeaderboard"},
    {nullptr, nullptr},
};

bool CheckScriptingWrapperLayout(ScriptingClass* klass)
{
    if (klass == nullptr)
        return true;
    // Both results are taken before they are combined; joining the calls directly with && would
    // drop the second error when the first field is wrong.
    const bool instanceID = CheckField(klass, "m_InstanceID", kScriptingWrapperInstanceIDOffset);
    const bool cachedPtr = CheckField(klass, "m_CachedPtr", kScriptingWrapperCachedPtrOffset);
    return instanceID && cachedPtr;
}

bool CheckScriptingNativeHandleLayout(ScriptingClass* klass)
{
    return klass == nullptr || CheckField(klass, "m_Ptr", kScriptingNativeHandlePtrOffset);
}

bool CheckScriptingValueTypeLayout(ScriptingClass* klass, int32_t size, int32_t colliderOffset)
{
    if (klass == nullptr)
        return true;
    // The instance size counts the boxed object's header. With a 16-byte header a managed Vector3
    // reports 28, which leaves the 12 bytes of the value.
    const int32_t managedSize = ScriptingClassGetInstanceSize(klass) - kScriptingObjectHeaderSize;
    // Either test below can clear this. The collider check stands left of &&, so it still runs and
    // logs after a size mismatch. With a 16-byte header, a collider at 40 within the value would
    // be expected at 56.
    bool matches = true;
    if (managedSize != size)
    {
        ErrorString(FormatString("The managed value type %s.%s is %d bytes, where the engine expects %d: the script "
                                 "assembly does not match this engine.",
                                 ScriptingClassGetNamespace(klass), ScriptingClassGetName(klass), managedSize, size));
        matches = false;
    }
    // Field offsets of a value type count its boxed header.
    if (colliderOffset >= 0)
        matches = CheckField(klass, "m_Collider", kScriptingObjectHeaderSize + colliderOffset) && matches;
    return matches;
}

bool CheckScriptingObjectLayouts()
{
    ScriptingClass* object = GetCoreScriptingClasses().object;
    if (object == nullptr)
    {
        ErrorString("The script assemblies hold no class TavixEngine.Object: engine objects cannot be given to "
                    "scripts.");
        return false;
    }
    // Checking Object is enough for its subclasses, since they inherit its fields at the same
    // offsets.
    bool matches = CheckScriptingWrapperLayout(object);
    for (size_t i = 0; kScriptingNativeHandleClasses[i][0] != nullptr; ++i)
    {
        ScriptingClass* klass =
            FindScriptingClass("TavixEngine.dll", kScriptingNativeHandleClasses[i][0], kScriptingNativeHandleClasses[i][1]);
        // The call comes before && matches so that later classes are still checked, and their
        // errors logged, once one has failed.
        matches = CheckScriptingNativeHandleLayout(klass) && matches;
    }
    for (const ValueTypeLayout& layout : kValueTypeLayouts)
    {
        // The table has no namespace column: its types are all looked up in TavixEngine.
        ScriptingClass* klass = FindScriptingClass("TavixEngine.dll", "TavixEngine", layout.name);
        matches = CheckScriptingValueTypeLayout(klass, layout.size, layout.colliderOffset) && matches;
    }
    return matches;
}
