#pragma once
// The managed classes and methods of the engine assembly ("TavixEngine.dll")
// that native code refers to by name: value and record types it recognises
// or creates, attribute classes it tests for, and the methods it calls back
// (camera events, display changes, stack traces, Game Center callbacks,
// coroutine set-up and others). Looked up once, in table order: each row's
// class (when the row has a class lookup), then its methods.
//
// Required rows report a missing class or method ("Unable to find type
// ..." / "Unable to find method ...", ScriptingLookup.h); optional rows stay
// silent. Either way a missing entry stays null: every user tests the entry
// before use. Methods: any parameter count, base classes searched.
//
// The record is built on first use (GetCoreScriptingClasses), which also
// registers its rebuild and clean-up pair with the script caches' callback
// lists (CommonScriptingClasses.h): every later BuildCommonScriptingClasses
// rebuilds it. A rebuild replaces the record: do not keep references to it
// across one.
//
// Main thread.

#include "Runtime/Mono/ScriptingTypes.h"

struct CoreScriptingClasses
{
    // ---- Classes ----
    ScriptingClass* androidJNIHelperInternal;  // _AndroidJNIHelper
    ScriptingClass* androidJNIHelper;
    ScriptingClass* animationCurve;
    ScriptingClass* animator;
    ScriptingClass* assemblyIsEditorAssembly;
    ScriptingClass* assetBundleCreateRequest;
    ScriptingClass* assetBundleRequest;
    ScriptingClass* asyncOperation;
    ScriptingClass* bitStream;
    ScriptingClass* boneWeight;
    ScriptingClass* bounds;
    ScriptingClass* cacheIndex;
    ScriptingClass* camera;
    ScriptingClass* color;
    ScriptingClass* color32;
    ScriptingClass* component;
    ScriptingClass* coroutine;
    ScriptingClass* display;
    ScriptingClass* playable;  // TavixEngine.Experimental.Director
    ScriptingClass* gradient;
    ScriptingClass* gradientAlphaKey;
    ScriptingClass* gradientColorKey;
    ScriptingClass* hideInInspector;
    ScriptingClass* hostData;
    ScriptingClass* imageEffectOpaque;
    ScriptingClass* imageEffectTransformsToLDR;
    ScriptingClass* adBannerView;  // TavixEngine.iOS
    ScriptingClass* adInterstitialAd;
    ScriptingClass* localNotification;
    ScriptingClass* onDemandResourcesRequest;
    ScriptingClass* remoteNotification;
    ScriptingClass* serializationCallbackReceiver;  // ISerializationCallbackReceiver
    ScriptingClass* keyframe;
    ScriptingClass* layerMask;
    ScriptingClass* lod;
    ScriptingClass* matrix4x4;
    ScriptingClass* monoBehaviour;
    ScriptingClass* networkMessageInfo;
    ScriptingClass* networkPlayer;
    ScriptingClass* networkViewID;
    ScriptingClass* object;
    ScriptingClass* proceduralPropertyDescription;
    ScriptingClass* quaternion;
    ScriptingClass* rect;
    ScriptingClass* rectOffset;
    ScriptingClass* commandBuffer;  // TavixEngine.Rendering
    ScriptingClass* graphicsDeviceType;
    ScriptingClass* reflectionProbeBlendInfo;
    ScriptingClass* sphericalHarmonicsL2;
    ScriptingClass* renderTexture;
    ScriptingClass* resolution;
    ScriptingClass* resourceRequest;
    ScriptingClass* rpc;
    ScriptingClass* scriptableObject;
    ScriptingClass* formerlySerializedAsAttribute;  // TavixEngine.Serialization
    ScriptingClass* serializeField;
    ScriptingClass* serializePrivateVariables;
    ScriptingClass* setupCoroutine;
    ScriptingClass* sharedBetweenAnimatorsAttribute;
    ScriptingClass* gameCenterPlatform;  // TavixEngine.SocialPlatforms.GameCenter
    ScriptingClass* gcAchievementData;
    ScriptingClass* gcAchievementDescriptionData;
    ScriptingClass* gcScoreData;
    ScriptingClass* gcUserProfileData;
    ScriptingClass* stateMachineBehaviour;
    ScriptingClass* tavixException;
    ScriptingClass* vector2;
    ScriptingClass* vector3;
    ScriptingClass* vector4;
    ScriptingClass* waitForEndOfFrame;
    ScriptingClass* waitForFixedUpdate;
    ScriptingClass* waitForSeconds;
    ScriptingClass* www;

    // ---- Methods ----
    ScriptingMethod* callLogCallback;  // Application
    ScriptingMethod* checkIsEditorScript;  // AttributeHelperEngine
    ScriptingMethod* getParentTypeDisallowingMultipleInclusion;
    ScriptingMethod* getRequiredComponents;
    ScriptingMethod* invokeOnAudioConfigurationChanged;  // AudioSettings
    ScriptingMethod* fireOnPostRender;  // Camera
    ScriptingMethod* fireOnPreCull;
    ScriptingMethod* fireOnPreRender;
    ScriptingMethod* sendCullingGroupEvents;  // CullingGroup.SendEvents
    ScriptingMethod* fireDisplaysUpdated;  // Display
    ScriptingMethod* recreateDisplayList;
    ScriptingMethod* fireBannerFailedToLoad;  // iOS.ADBannerView
    ScriptingMethod* fireBannerWasClicked;
    ScriptingMethod* fireBannerWasLoaded;
    ScriptingMethod* fireInterstitialWasLoaded;  // iOS.ADInterstitialAd
    ScriptingMethod* fireInterstitialWasViewed;
    ScriptingMethod* onAfterDeserialize;  // ISerializationCallbackReceiver (optional)
    ScriptingMethod* onBeforeSerialize;
    ScriptingMethod* sendReapplyDrivenProperties;  // RectTransform
    ScriptingMethod* doSendMouseEvents;  // SendMouseEvents
    ScriptingMethod* setMouseMoved;
    ScriptingMethod* invokeMember;  // SetupCoroutine
    // GameCenterPlatform
    ScriptingMethod* achievementCallbackWrapper;
    ScriptingMethod* authenticateCallbackWrapper;
    ScriptingMethod* clearAchievementDescriptions;
    ScriptingMethod* clearFriends;
    ScriptingMethod* clearUsers;
    ScriptingMethod* leaderboardCallbackWrapper;
    ScriptingMethod* populateLocalUser;
    ScriptingMethod* progressCallbackWrapper;
    ScriptingMethod* safeSetUserImage;
    ScriptingMethod* scoreCallbackWrapper;
    ScriptingMethod* scoreLoaderCallbackWrapper;
    ScriptingMethod* setAchievementDescription;
    ScriptingMethod* setAchievementDescriptionImage;
    ScriptingMethod* setFriendImage;
    ScriptingMethod* setFriends;
    ScriptingMethod* setUser;
    ScriptingMethod* setUserImage;
    ScriptingMethod* triggerAchievementDescriptionCallback;
    ScriptingMethod* triggerFriendsCallbackWrapper;
    ScriptingMethod* triggerResetAchievementCallback;
    ScriptingMethod* triggerUsersCallbackWrapper;
    // StackTraceUtility
    ScriptingMethod* extractStackTrace;
    ScriptingMethod* postprocessStacktrace;
    ScriptingMethod* extractStringFromExceptionInternal;
    ScriptingMethod* setProjectFolder;
    ScriptingMethod* registerUECatcher;  // UnhandledExceptionHandler
};

// The record, built on first use (which registers the rebuild and clean-up
// pair once per process).
const CoreScriptingClasses& GetCoreScriptingClasses();
// Frees the current record and builds a fresh one, row by row.
void BuildCoreScriptingClasses();
// Frees the record; the next GetCoreScriptingClasses builds it again.
void FreeCoreScriptingClasses();
