/*
 * Keeps the player's configuration and passes the default cursor on to the graphics layer.
 * Construction and Reset both take their values from SetDefaults, and CheckConsistency forces two
 * of the graphics choices back into range. The cursor is handed over from AwakeFromLoad when a
 * graphics device exists, or from PostInitializeClass, both through InitDefaultCursors. The
 * remaining methods turn stored fields into answers, sometimes adjusted to what the hardware
 * supports.
 */
#include "Runtime/Settings/PlayerSettings.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Settings/GraphicsSettingsSeam.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

IMPLEMENT_OBJECT_CLASS(PlayerSettings, false)

PlayerSettings::PlayerSettings(int32_t memoryLabel, int32_t creationMode)
    : GlobalGameManager(memoryLabel, creationMode), m_ReservedByte0(0), m_ReservedByte1(0)
{
    // The two reserved bytes are cleared in the initializer list and not in SetDefaults, so a
    // later Reset leaves them as they were.
    SetDefaults();
}

void PlayerSettings::Reset()
{
    Super::Reset();
    // Runs after the base reset, so this class's defaults have the last word.
    SetDefaults();
}

// The defaults of construction and Reset, written once.
void PlayerSettings::SetDefaults()
{
    AndroidProfiler = false;
    defaultScreenOrientation = 4;
    targetDevice = 2;
    useOnDemandResources = false;
    accelerometerFrequency = 60;
    cursorHotspot = Vector2f(0.0f, 0.0f);
    defaultScreenWidth = 1024;
    defaultScreenHeight = 768;
    defaultScreenWidthWeb = 960;
    defaultScreenHeightWeb = 600;
    // Must stay within 0 to 3, the range CheckConsistency enforces; m_ActiveColorSpace below must
    // likewise stay within 0 to 1.
    m_RenderingPath = 1;
    m_MobileRenderingPath = 1;
    m_ActiveColorSpace = 0;
    m_MTRendering = true;
    m_MobileMTRendering = false;
    m_Stereoscopic3D = false;
    iosShowActivityIndicatorOnLoading = -1;
    androidShowActivityIndicatorOnLoading = -1;
    iosAppInBackgroundBehavior = 0;
    displayResolutionDialog = 1;
    iosAllowHTTPDownload = true;
    allowedAutorotateToPortrait = true;
    allowedAutorotateToPortraitUpsideDown = true;
    allowedAutorotateToLandscapeRight = true;
    allowedAutorotateToLandscapeLeft = true;
    useOSAutorotation = true;
    use32BitDisplayBuffer = true;
    disableDepthAndStencilBuffers = false;
    defaultIsFullScreen = true;
    defaultIsNativeResolution = true;
    runInBackground = false;
    captureSingleScreen = false;
    overrideIPodMusic = false;
    prepareIOSForRecording = false;
    submitAnalytics = false;
    usePlayerLog = true;
    bakeCollisionMeshes = false;
    forceSingleInstance = false;
    resizableWindow = false;
    gpuSkinning = false;
    xboxPIXTextureCapture = false;
    xboxEnableAvatar = false;
    xboxEnableKinect = false;
    xboxEnableKinectAutoTracking = false;
    xboxEnableFitness = false;
    visibleInBackground = false;
    allowFullscreenSwitch = true;
    macFullscreenMode = 2;
    d3d9FullscreenMode = 1;
    d3d11FullscreenMode = 1;
    xboxSpeechDB = 0;
    xboxEnableHeadOrientation = false;
    xboxEnableGuest = false;
    xboxEnablePIXSampling = false;
    n3dsDisableStereoscopicView = false;
    n3dsEnableSharedListOpt = true;
    n3dsEnableVSync = false;
    uiUse16BitDepthBuffer = false;
    ignoreAlphaClear = false;
    xboxOneResolution = 0;
    videoMemoryForVertexBuffers = 0;
    psp2PowerMode = 0;
    psp2AcquireBGM = true;
    wiiUTVResolution = 0;
    wiiUGamePadMSAA = 1;
    wiiUSupportsNunchuk = false;
    wiiUSupportsClassicController = false;
    wiiUSupportsBalanceBoard = false;
    wiiUSupportsMotionPlus = false;
    wiiUSupportsProController = false;
    wiiUAllowScreenCapture = true;
    wiiUControllerCount = 0;
    bundleIdentifier = "com.Company.ProductName";
    bundleVersion = "1.0";
    metroEnableIndependentInputSource = false;
    metroEnableLowLatencyPresentationAPI = false;
    xboxOneDisableKinectGpuReservation = false;
    virtualRealitySupported = false;
    cloudEnabled = false;
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Out-of-range values go to the nearest bound rather than to the default: -2 becomes 0 and 7
    // becomes 3, although SetDefaults uses 1. m_MobileRenderingPath is not clamped here.
    m_RenderingPath = m_RenderingPath < 0 ? 0 : (m_RenderingPath > 3 ? 3 : m_RenderingPath);
    m_ActiveColorSpace = m_ActiveColorSpace < 0 ? 0 : (m_ActiveColorSpace > 1 ? 1 : m_ActiveColorSpace);
}

void PlayerSettings::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    const SettingsGraphicsHooks& hooks = Seam<SettingsGraphicsHooks>();
    // The order of the tests matters: the hook is checked for null before it is called, and the
    // device is only queried in awake modes 1 and 2. With no hook or no device the cursor is left
    // alone.
    if ((awakeMode == 1 || awakeMode == 2) && hooks.isGfxDevice != nullptr && hooks.isGfxDevice())
        InitDefaultCursors();
}

void PlayerSettings::InitializeClass()
{
    // Each call gives the older stored name first and the present member name second. Renaming one
    // of these members means updating the second name too, or data stored under the older name no
    // longer finds its field.
    RegisterFieldRename("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldRename("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterFieldRename("PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier");
    RegisterFieldRename("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
    RegisterFieldRename("PlayerSettings", "enableHWStatistics", "submitAnalytics");
}

void PlayerSettings::PostInitializeClass()
{
    // Covers settings that already exist by this point. The pointer form is used because there may
    // be no manager yet, in which case nothing happens.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->InitDefaultCursors();
}

// Accepts 0 to 3 only. The default defaultScreenOrientation of 4 is not one of these, so passing
// it here logs an error and returns false.
bool PlayerSettings::GetAutoRotationAllowed(int32_t orientation) const
{
    switch (orientation)
    {
        case 0: return allowedAutorotateToPortrait;
        case 1: return allowedAutorotateToPortraitUpsideDown;
        case 2: return allowedAutorotateToLandscapeRight;
        case 3: return allowedAutorotateToLandscapeLeft;
        default:
            ErrorString("orientation out of range");
            return false;
    }
}

int32_t PlayerSettings::GetDesiredColorSpace() const
{
    // The stored choice stays untouched; only the answer falls back. With m_ActiveColorSpace at 1,
    // hardware lacking linear rendering gets 0, so rendering code should ask here rather than read
    // the field.
    return GetGraphicsCaps().hasLinearColorRendering ? m_ActiveColorSpace : 0;
}

void PlayerSettings::InitDefaultCursors()
{
    // The reference is resolved first because the hook expects a texture that exists. An
    // unresolved reference, or an object that is not a 2D texture, leaves the current cursor in
    // place without an error.
    Object* texture = InstanceIDToObject(defaultCursor.instanceID);
    if (texture == nullptr || !IsDerivedFrom(texture->GetClassID(), kClassTexture2D))
        return;
    const SettingsGraphicsHooks& hooks = Seam<SettingsGraphicsHooks>();
    // The hook is null until the cursor layer fills it, and then the request is dropped, not
    // queued.
    if (hooks.setDefaultCursor != nullptr)
        hooks.setDefaultCursor(texture->GetInstanceID(), cursorHotspot.x, cursorHotspot.y);
}

int32_t PlayerSettings::GetIOSAudioCategory() const
{
    // Recording takes precedence: with both flags set the result is 4, and overrideIPodMusic only
    // decides between 2 and 1 when recording is off.
    if (prepareIOSForRecording)
        return 4;
    return overrideIPodMusic ? 2 : 1;
}

// Dereferences without a check, so the manager must already exist; callers that may run earlier
// should test GetPlayerSettingsPtr, as PostInitializeClass does.
PlayerSettings& GetPlayerSettings() { return *GetPlayerSettingsPtr(); }

PlayerSettings* GetPlayerSettingsPtr()
{
    return dynamic_object_cast<PlayerSettings>(GetManagerFromContext(ManagerContext::kPlayerSettings));
}
