/*
 * Owns the process-wide record of the engine assembly's classes and methods that native code uses,
 * and fills it from a constant table with one row per lookup. The first GetCoreScriptingClasses
 * call builds the record and registers the build and free functions as script cache callbacks.
 * From then on each BuildCommonScriptingClasses replaces the record and each
 * CleanupScriptingCaches frees it. A later access builds it again. There is no locking, so all of
 * this belongs on one thread.
 */
#include "Runtime/Mono/CoreScriptingClasses.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingLookup.h"

namespace
{
// The sole owner of the record; null before the first build and after a clean-up. A rebuild
// allocates a new object, so a reference from GetCoreScriptingClasses must not be held across a
// rebuild or clean-up.
CoreScriptingClasses* s_Core = nullptr;
// Separate from s_Core because it stays true after a clean-up: the record may be built again, but
// its callbacks must not enter the lists a second time, which would run every build twice and use
// up list entries.
bool s_CallbacksRegistered = false;
// Every row of the table is looked up in this one assembly; core-library classes belong to
// BuildCommonScriptingClasses.
const char kEngineAssembly[] = "TavixEngine.dll";

// One lookup: a class (method null) or one of its methods.
struct CoreRow
{
    const char* nameSpace;
    const char* className;
    // Null marks a class row; BuildCoreScriptingClasses chooses its branch by this field alone.
    const char* methodName;
    // True selects the OrError lookup, false the optional one. The build does not stop at a miss
    // in either case, so users of an entry have to allow for null.
    bool required;
    // A pointer to member names a field of the record, not an address, so the constant table needs
    // no existing record and can be applied to each new one. It is set in class rows and null in
    // method rows.
    ScriptingClass* CoreScriptingClasses::*klass;
    // The counterpart for method rows, null in class rows. It must match methodName, since the
    // build uses it without checking.
    ScriptingMethod* CoreScriptingClasses::*method;
};

// The expansion ends in a comma, so table rows are written without separators. CLASS_ROW(kEngine,
// "Camera", kOptional, camera) becomes {kEngine, "Camera", nullptr, kOptional,
// &CoreScriptingClasses::camera, nullptr}, and FIELD must be a ScriptingClass* member or the row
// does not compile.
#define CLASS_ROW(NAMESPACE, CLASS, REQUIRED, FIELD) \
    {NAMESPACE, CLASS, nullptr, REQUIRED, &CoreScriptingClasses::FIELD, nullptr},
// FIELD must be a ScriptingMethod* member. The row names its class itself, so the class needs no
// row of its own: Application has only a method row.
#define METHOD_ROW(NAMESPACE, CLASS, METHOD, REQUIRED, FIELD) \
    {NAMESPACE, CLASS, METHOD, REQUIRED, nullptr, &CoreScriptingClasses::FIELD},

const char kEngine[] = "TavixEngine";
const char kIOS[] = "TavixEngine.iOS";
const char kRendering[] = "TavixEngine.Rendering";
const char kGameCenter[] = "TavixEngine.SocialPlatforms.GameCenter";
// The flag belongs to the row, not the class: Camera is optional while its three Fire methods are
// required, and ISerializationCallbackReceiver is required while its two methods are optional.
const bool kRequired = true;
const bool kOptional = false;

// The table's rows in order: each class lookup, then the class's methods.
const CoreRow kCoreRows[] = {
    CLASS_ROW(kEngine, "_AndroidJNIHelper", kOptional, androidJNIHelperInternal)
    CLASS_ROW(kEngine, "AndroidJNIHelper", kOptional, androidJNIHelper)
    CLASS_ROW(kEngine, "AnimationCurve", kRequired, animationCurve)
    CLASS_ROW(kEngine, "Animator", kOptional, animator)
    METHOD_ROW(kEngine, "Application", "CallLogCallback", kRequired, callLogCallback)
    CLASS_ROW(kEngine, "AssemblyIsEditorAssembly", kRequired, assemblyIsEditorAssembly)
    CLASS_ROW(kEngine, "AssetBundleCreateRequest", kRequired, assetBundleCreateRequest)
    CLASS_ROW(kEngine, "AssetBundleRequest", kRequired, assetBundleRequest)
    CLASS_ROW(kEngine, "AsyncOperation", kRequired, asyncOperation)
    METHOD_ROW(kEngine, "AttributeHelperEngine", "CheckIsEditorScript", kRequired, checkIsEditorScript)
    METHOD_ROW(kEngine, "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion", kRequired,
               getParentTypeDisallowingMultipleInclusion)
    METHOD_ROW(kEngine, "AttributeHelperEngine", "GetRequiredComponents", kRequired, getRequiredComponents)
    METHOD_ROW(kEngine, "AudioSettings", "InvokeOnAudioConfigurationChanged", kRequired,
               invokeOnAudioConfigurationChanged)
    CLASS_ROW(kEngine, "BitStream", kRequired, bitStream)
    CLASS_ROW(kEngine, "BoneWeight", kOptional, boneWeight)
    CLASS_ROW(kEngine, "Bounds", kOptional, bounds)
    CLASS_ROW(kEngine, "CacheIndex", kOptional, cacheIndex)
    CLASS_ROW(kEngine, "Camera", kOptional, camera)
    METHOD_ROW(kEngine, "Camera", "FireOnPostRender", kRequired, fireOnPostRender)
    METHOD_ROW(kEngine, "Camera", "FireOnPreCull", kRequired, fireOnPreCull)
    METHOD_ROW(kEngine, "Camera", "FireOnPreRender", kRequired, fireOnPreRender)
    CLASS_ROW(kEngine, "Color", kOptional, color)
    CLASS_ROW(kEngine, "Color32", kOptional, color32)
    CLASS_ROW(kEngine, "Component", kRequired, component)
    CLASS_ROW(kEngine, "Coroutine", kRequired, coroutine)
    METHOD_ROW(kEngine, "CullingGroup", "SendEvents", kRequired, sendCullingGroupEvents)
    CLASS_ROW(kEngine, "Display", kOptional, display)
    METHOD_ROW(kEngine, "Display", "FireDisplaysUpdated", kRequired, fireDisplaysUpdated)
    METHOD_ROW(kEngine, "Display", "RecreateDisplayList", kRequired, recreateDisplayList)
    CLASS_ROW("TavixEngine.Experimental.Director", "Playable", kRequired, playable)
    CLASS_ROW(kEngine, "Gradient", kRequired, gradient)
    CLASS_ROW(kEngine, "GradientAlphaKey", kOptional, gradientAlphaKey)
    CLASS_ROW(kEngine, "GradientColorKey", kOptional, gradientColorKey)
    CLASS_ROW(kEngine, "HideInInspector", kOptional, hideInInspector)
    CLASS_ROW(kEngine, "HostData", kRequired, hostData)
    CLASS_ROW(kEngine, "ImageEffectOpaque", kOptional, imageEffectOpaque)
    CLASS_ROW(kEngine, "ImageEffectTransformsToLDR", kOptional, imageEffectTransformsToLDR)
    CLASS_ROW(kIOS, "ADBannerView", kRequired, adBannerView)
    METHOD_ROW(kIOS, "ADBannerView", "FireBannerFailedToLoad", kRequired, fireBannerFailedToLoad)
    METHOD_ROW(kIOS, "ADBannerView", "FireBannerWasClicked", kRequired, fireBannerWasClicked)
    METHOD_ROW(kIOS, "ADBannerView", "FireBannerWasLoaded", kRequired, fireBannerWasLoaded)
    CLASS_ROW(kIOS, "ADInterstitialAd", kRequired, adInterstitialAd)
    METHOD_ROW(kIOS, "ADInterstitialAd", "FireInterstitialWasLoaded", kRequired, fireInterstitialWasLoaded)
    METHOD_ROW(kIOS, "ADInterstitialAd", "FireInterstitialWasViewed", kRequired, fireInterstitialWasViewed)
    CLASS_ROW(kIOS, "LocalNotification", kRequired, localNotification)
    CLASS_ROW(kIOS, "OnDemandResourcesRequest", kOptional, onDemandResourcesRequest)
    CLASS_ROW(kIOS, "RemoteNotification", kRequired, remoteNotification)
    CLASS_ROW(kEngine, "ISerializationCallbackReceiver", kRequired, serializationCallbackReceiver)
    METHOD_ROW(kEngine, "ISerializationCallbackReceiver", "OnAfterDeserialize", kOptional, onAfterDeserialize)
    METHOD_ROW(kEngine, "ISerializationCallbackReceiver", "OnBeforeSerialize", kOptional, onBeforeSerialize)
    CLASS_ROW(kEngine, "Keyframe", kRequired, keyframe)
    CLASS_ROW(kEngine, "LayerMask", kOptional, layerMask)
    CLASS_ROW(kEngine, "LOD", kOptional, lod)
    CLASS_ROW(kEngine, "Matrix4x4", kOptional, matrix4x4)
    CLASS_ROW(kEngine, "MonoBehaviour", kRequired, monoBehaviour)
    CLASS_ROW(kEngine, "NetworkMessageInfo", kRequired, networkMessageInfo)
    CLASS_ROW(kEngine, "NetworkPlayer", kRequired, networkPlayer)
    CLASS_ROW(kEngine, "NetworkViewID", kRequired, networkViewID)
    CLASS_ROW(kEngine, "Object", kRequired, object)
    CLASS_ROW(kEngine, "ProceduralPropertyDescription", kOptional, proceduralPropertyDescription)
    CLASS_ROW(kEngine, "Quaternion", kOptional, quaternion)
    CLASS_ROW(kEngine, "Rect", kOptional, rect)
    CLASS_ROW(kEngine, "RectOffset", kOptional, rectOffset)
    METHOD_ROW(kEngine, "RectTransform", "SendReapplyDrivenProperties", kRequired, sendReapplyDrivenProperties)
    CLASS_ROW(kRendering, "CommandBuffer", kOptional, commandBuffer)
    CLASS_ROW(kRendering, "GraphicsDeviceType", kOptional, graphicsDeviceType)
    CLASS_ROW(kRendering, "ReflectionProbeBlendInfo", kOptional, reflectionProbeBlendInfo)
    CLASS_ROW(kRendering, "SphericalHarmonicsL2", kOptional, sphericalHarmonicsL2)
    CLASS_ROW(kEngine, "RenderTexture", kOptional, renderTexture)
    CLASS_ROW(kEngine, "Resolution", kOptional, resolution)
    CLASS_ROW(kEngine, "ResourceRequest", kRequired, resourceRequest)
    CLASS_ROW(kEngine, "RPC", kRequired, rpc)
    CLASS_ROW(kEngine, "ScriptableObject", kRequired, scriptableObject)
    METHOD_ROW(kEngine, "SendMouseEvents", "DoSendMouseEvents", kRequired, doSendMouseEvents)
    METHOD_ROW(kEngine, "SendMouseEvents", "SetMouseMoved", kRequired, setMouseMoved)
    CLASS_ROW("TavixEngine.Serialization", "FormerlySerializedAsAttribute", kRequired, formerlySerializedAsAttribute)
    CLASS_ROW(kEngine, "SerializeField", kRequired, serializeField)
    CLASS_ROW(kEngine, "SerializePrivateVariables", kRequired, serializePrivateVariables)
    CLASS_ROW(kEngine, "SetupCoroutine", kRequired, setupCoroutine)
    METHOD_ROW(kEngine, "SetupCoroutine", "InvokeMember", kRequired, invokeMember)
    CLASS_ROW(kEngine, "SharedBetweenAnimatorsAttribute", kRequired, sharedBetweenAnimatorsAttribute)
    CLASS_ROW(kGameCenter, "GameCenterPlatform", kRequired, gameCenterPlatform)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "AchievementCallbackWrapper", kRequired, achievementCallbackWrapper)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "AuthenticateCallbackWrapper", kRequired,
               authenticateCallbackWrapper)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "ClearAchievementDescriptions", kRequired,
               clearAchievementDescriptions)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "ClearFriends", kRequired, clearFriends)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "ClearUsers", kRequired, clearUsers)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "LeaderboardCallbackWrapper", kRequired, leaderboardCallbackWrapper)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "PopulateLocalUser", kRequired, populateLocalUser)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "ProgressCallbackWrapper", kRequired, progressCallbackWrapper)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "SafeSetUserImage", kRequired, safeSetUserImage)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "ScoreCallbackWrapper", kRequired, scoreCallbackWrapper)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "ScoreLoaderCallbackWrapper", kRequired, scoreLoaderCallbackWrapper)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "SetAchievementDescription", kRequired, setAchievementDescription)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "SetAchievementDescriptionImage", kRequired,
               setAchievementDescriptionImage)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "SetFriendImage", kRequired, setFriendImage)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "SetFriends", kRequired, setFriends)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "SetUser", kRequired, setUser)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "SetUserImage", kRequired, setUserImage)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "TriggerAchievementDescriptionCallback", kRequired,
               triggerAchievementDescriptionCallback)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "TriggerFriendsCallbackWrapper", kRequired,
               triggerFriendsCallbackWrapper)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "TriggerResetAchievementCallback", kRequired,
               triggerResetAchievementCallback)
    METHOD_ROW(kGameCenter, "GameCenterPlatform", "TriggerUsersCallbackWrapper", kRequired,
               triggerUsersCallbackWrapper)
    CLASS_ROW(kGameCenter, "GcAchievementData", kRequired, gcAchievementData)
    CLASS_ROW(kGameCenter, "GcAchievementDescriptionData", kRequired, gcAchievementDescriptionData)
    CLASS_ROW(kGameCenter, "GcScoreData", kRequired, gcScoreData)
    CLASS_ROW(kGameCenter, "GcUserProfileData", kRequired, gcUserProfileData)
    METHOD_ROW(kEngine, "StackTraceUtility", "ExtractStackTrace", kRequired, extractStackTrace)
    METHOD_ROW(kEngine, "StackTraceUtility", "PostprocessStacktrace", kRequired, postprocessStacktrace)
    METHOD_ROW(kEngine, "StackTraceUtility", "ExtractStringFromExceptionInternal", kRequired,
               extractStringFromExceptionInternal)
    METHOD_ROW(kEngine, "StackTraceUtility", "SetProjectFolder", kRequired, setProjectFolder)
    CLASS_ROW(kEngine, "StateMachineBehaviour", kRequired, stateMachineBehaviour)
    METHOD_ROW(kEngine, "UnhandledExceptionHandler", "RegisterUECatcher", kRequired, registerUECatcher)
    CLASS_ROW(kEngine, "TavixException", kRequired, tavixException)
    CLASS_ROW(kEngine, "Vector2", kOptional, vector2)
    CLASS_ROW(kEngine, "Vector3", kOptional, vector3)
    CLASS_ROW(kEngine, "Vector4", kOptional, vector4)
    CLASS_ROW(kEngine, "WaitForEndOfFrame", kRequired, waitForEndOfFrame)
    CLASS_ROW(kEngine, "WaitForFixedUpdate", kRequired, waitForFixedUpdate)
    CLASS_ROW(kEngine, "WaitForSeconds", kRequired, waitForSeconds)
    CLASS_ROW(kEngine, "WWW", kOptional, www)
};

#undef CLASS_ROW
#undef METHOD_ROW
}

// Serves as the clean-up callback and as the first step of every build, so it also runs when there
// is no record yet.
void FreeCoreScriptingClasses()
{
    TAVIX_DELETE(s_Core, kMemScriptManager);
    // Without this reset, GetCoreScriptingClasses would return the freed record instead of
    // building a new one.
    s_Core = nullptr;
}

// Runs on the first access and later as a rebuild callback. To add an entry, add a field to
// CoreScriptingClasses and a row to the table; this loop needs no change.
void BuildCoreScriptingClasses()
{
    // A rebuild replaces the record: the old one is freed, not left behind.
    FreeCoreScriptingClasses();
    // Stored before the lookups run, so a GetCoreScriptingClasses call made during them gets the
    // partly filled record instead of starting another build.
    s_Core = TAVIX_NEW(CoreScriptingClasses, kMemScriptManager)();
    CoreScriptingClasses& core = *s_Core;
    for (const CoreRow& row : kCoreRows)
    {
        if (row.methodName == nullptr)
        {
            // The member access binds as core.*(row.klass). For the Camera row the target is
            // core.camera, filled by FindOptionalScriptingClass with "TavixEngine.dll",
            // "TavixEngine" and "Camera".
            core.*row.klass = row.required ? FindScriptingClassOrError(kEngineAssembly, row.nameSpace, row.className)
                                           : FindOptionalScriptingClass(kEngineAssembly, row.nameSpace, row.className);
            // A class row has a null method member pointer, so it must not reach the assignment
            // below.
            continue;
        }
        // For the row of Camera's FireOnPreCull the target is core.fireOnPreCull. The lookup goes
        // by names alone and does not use the class entry stored by an earlier row, so the order
        // of rows does not matter here.
        core.*row.method =
            row.required ? FindScriptingMethodOrError(kEngineAssembly, row.nameSpace, row.className, row.methodName)
                         : FindOptionalScriptingMethod(kEngineAssembly, row.nameSpace, row.className, row.methodName);
    }
}

// Builds on demand, so callers need no set-up call, but the first call pays for the whole table.
// The reference stays valid until the next rebuild or clean-up; fetch it again for each use, as
// the functions in AttributeHelper.cpp do.
const CoreScriptingClasses& GetCoreScriptingClasses()
{
    if (s_Core == nullptr)
    {
        BuildCoreScriptingClasses();
        // Reached again when the record is requested after a clean-up; the callbacks are then
        // still in the lists.
        if (!s_CallbacksRegistered)
        {
            s_CallbacksRegistered = true;
            // The build function goes in the rebuild list and the free function in the clean-up
            // list. The record was already built above, so registration itself triggers no build;
            // the next BuildCommonScriptingClasses does.
            RegisterScriptingCacheCallbacks(&BuildCoreScriptingClasses, &FreeCoreScriptingClasses);
        }
    }
    return *s_Core;
}
