// Stored cameras and graphics settings: any bytes read as a Camera (input
// byte 0, bit 2 clear) or as the GraphicsSettings (bit 2 set) through one of
// the three reads (bits 0-1: plain, byte-swapped, versioned under the
// class's own type tree). A camera is then repaired as the loader repairs it
// and must come out with a rendering path the render loops know and a far
// plane beyond its near one; its matrices are computed. The settings' three
// render-path materials are loaded from what was read (each pass count) and
// their preloaded collections walked.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "TextureFuzzSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GraphicsSettings/GraphicsSettings.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
TypeTree* s_CameraTree = nullptr;
TypeTree* s_SettingsTree = nullptr;

void TearDown()
{
    delete s_CameraTree;
    delete s_SettingsTree;
    s_CameraTree = s_SettingsTree = nullptr;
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
    const ClassID classID = settings ? kClassGraphicsSettings : kClassCamera;

    Object* object = Object::Produce(classID, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    ReadObjectAs(*object, settings ? *s_SettingsTree : *s_CameraTree, data + 1, size - 1, kind);
    if (settings)
        CheckSettings(static_cast<GraphicsSettings&>(*object));
    else
        CheckCamera(static_cast<Camera&>(*object));
    Object::DestroySingleObject(object);
    return 0;
}
