// Stored cameras, graphics settings and GUI textures: any bytes read as a
// Camera (input byte 0, bits 2-3 clear), as the GraphicsSettings (bit 2
// set) or as a GUITexture (bit 3 set) through one of the three reads (bits
// 0-1: plain, byte-swapped, versioned under the class's own type tree). A camera is then repaired as the loader repairs it
// and must come out with a rendering path the render loops know and a far
// plane beyond its near one; its matrices are computed. The settings' three
// render-path materials are loaded from what was read (each pass count) and
// their preloaded collections walked. A GUI texture is set up (with a live
// texture when its reference does not resolve) and asked for its rectangle
// and its draw.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "TextureFuzzSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/GraphicsSettings/GraphicsSettings.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
TypeTree* s_CameraTree = nullptr;
TypeTree* s_SettingsTree = nullptr;
TypeTree* s_GUITextureTree = nullptr;
Texture2D* s_GUITextureImage = nullptr;

void TearDown()
{
    delete s_CameraTree;
    delete s_SettingsTree;
    delete s_GUITextureTree;
    s_CameraTree = s_SettingsTree = s_GUITextureTree = nullptr;
    Object::DestroySingleObject(s_GUITextureImage);
    StopTextureFuzzEngine();
}

TypeTree* TreeOf(ClassID classID)
{
    Object* object = Object::Produce(classID, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    TypeTree* tree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*object, *tree, 0);
    Object::DestroySingleObject(object);
    return tree;
}

void SetUp()
{
    StartTextureFuzzEngine();
    s_CameraTree = TreeOf(kClassCamera);
    s_SettingsTree = TreeOf(kClassGraphicsSettings);
    s_GUITextureTree = TreeOf(kClassGUITexture);
    s_GUITextureImage =
        static_cast<Texture2D*>(Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    s_GUITextureImage->Reset();
    s_GUITextureImage->InitTexture(6, 4, kTexFormatRGBA32, 0, 1, -1, 0);
    std::atexit(&TearDown);
}

void CheckCamera(Camera& camera)
{
    camera.CheckConsistency();
    const int32_t path = camera.GetStoredRenderingPath();
    if (path < kRenderPathUsePlayerSettings || path > kRenderPathDeferred)
        abort();
    const float nearPlane = camera.GetNear(), farPlane = camera.GetFar();
    if (std::isfinite(nearPlane) && std::isfinite(farPlane) && std::fabs(nearPlane) < 1e30f &&
        !(farPlane >= nearPlane + 0.0099f))
        abort();
    camera.GetProjectionMatrix();
    camera.GetWorldToClipMatrix();
}

void CheckGUITexture(GUITexture& element)
{
    element.CheckConsistency();
    element.SetupGUITexture();
    if (static_cast<Texture*>(element.GetTexture()) == nullptr)
        element.SetTexture(s_GUITextureImage);
    const Rectf cameraRect(0.0f, 0.0f, 320.0f, 240.0f);
    element.GetScreenRect(cameraRect);
    element.RenderGUIElement(cameraRect);
    element.DrawSlicedQuad(Rectf(1.5f, 2.5f, 100.0f, 50.0f));
}

void CheckSettings(GraphicsSettings& settings)
{
    const int32_t passes[] = {2, 1, 2};
    for (int32_t kind = 0; kind < 3; ++kind)
    {
        Material* material = nullptr;
        LoadRenderPathMaterial(settings.GetBuiltinShaderSettings(kind), material, passes[kind]);
        if (material != nullptr)
            Object::DestroySingleObject(material);
    }
    settings.WarmUpPreloadedShaders();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 2)
        return 0;
    const int32_t kind = (data[0] & 3) % 3;
    const bool settings = (data[0] & 4) != 0;
    const bool guiTexture = !settings && (data[0] & 8) != 0;
    const ClassID classID = settings ? kClassGraphicsSettings : guiTexture ? kClassGUITexture : kClassCamera;
    const TypeTree& tree = settings ? *s_SettingsTree : guiTexture ? *s_GUITextureTree : *s_CameraTree;

    Object* object = Object::Produce(classID, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    ReadObjectAs(*object, tree, data + 1, size - 1, kind);
    if (settings)
        CheckSettings(static_cast<GraphicsSettings&>(*object));
    else if (guiTexture)
        CheckGUITexture(static_cast<GUITexture&>(*object));
    else
        CheckCamera(static_cast<Camera&>(*object));
    Object::DestroySingleObject(object);
    return 0;
}
