/*
 * Hooks the camera and GUI classes into the engine's class registration and keeps the shader
 * keyword values that cameras need. RegisterCameraClasses hands over the initialize and cleanup
 * callbacks; when Camera's initializer runs, it connects transform changes to
 * Camera::OnTransformChanged and fills the two static keyword values. The getters just read those
 * statics, so they give -1 until that initializer has run.
 */
#include "Runtime/Camera/CameraClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace
{
int32_t s_HDRKeyword = -1;
int32_t s_GammaColorSpaceKeyword = -1;

// Names of the textures cameras publish; interned at every start-up.
ShaderPropertyName s_CameraDepthTexture("_CameraDepthTexture");
ShaderPropertyName s_CameraDepthNormalsTexture("_CameraDepthNormalsTexture");
ShaderPropertyName s_LastCameraDepthTexture("_LastCameraDepthTexture");
ShaderPropertyName s_LastCameraDepthNormalsTexture("_LastCameraDepthNormalsTexture");
ShaderPropertyName s_Reflection("_Reflection");

// The cast from void* is unchecked, so this handler must stay registered for kClassCamera, where
// the receiver is a Camera.
void OnTransformChangedMessage(void* receiver, int32_t, MessageData&)
{
    static_cast<Camera*>(receiver)->OnTransformChanged();
}
}

void Camera::InitializeClass()
{
    RegisterMessageHandler(kClassCamera, kTransformChanged, &OnTransformChangedMessage, kMessageIntParameter);
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    // The returned value is dropped; the call is made so that the keyword exists.
    GetOrCreateShaderKeyword("SOFTPARTICLES_ON");
    s_HDRKeyword = GetOrCreateShaderKeyword("TAVIX_HDR_ON");
    s_GammaColorSpaceKeyword = GetOrCreateShaderKeyword("TAVIX_COLORSPACE_GAMMA");
}

void Camera::CleanupClass()
{
}

int32_t Camera::GetHDRKeyword()
{
    return s_HDRKeyword;
}

int32_t Camera::GetGammaColorSpaceKeyword()
{
    return s_GammaColorSpaceKeyword;
}

void RegisterCameraClasses()
{
    AddClassRegistration<Camera>(&Camera::InitializeClass, nullptr, &Camera::CleanupClass);
    // Registered without callbacks, as GUIElement has no class-wide setup here.
    AddClassRegistration<GUIElement>();
    AddClassRegistration<GUILayer>(&GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass);
    AddClassRegistration<GUITexture>(&GUITexture::InitializeClass, nullptr, &GUITexture::CleanupClass);
}
