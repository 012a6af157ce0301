/*
 * Creates, copies and frees light blocks, and turns a light's parameters into the values rendering
 * reads. Precalc derives the cookie flag, linear colour and cone terms, then calls ComputeGpuData
 * for the GPU words. Those take position and direction from localToWorld, so after a move
 * UpdateTransform has to run before Precalc. CreateCopy carries the derived values along, so a
 * copy needs no Precalc of its own.
 */
#include "Runtime/Lighting/SharedLightData.h"

#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/Transform.h"

SharedLightData::SharedLightData()
{
    // Identity places a new block at the origin facing +Z. The GPU words below are placeholders
    // until Precalc runs: they say directional while the type field starts as a point light.
    localToWorld.SetIdentity();
    worldToLocal.SetIdentity();
    gpuData.position = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    gpuData.spotDirection = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    gpuData.color = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    gpuData.range = 0.0f;
    gpuData.attenuation = 0.0f;
    gpuData.spotAngle = 0.0f;
    gpuData.type = float(kLightDirectional);
}

SharedLightData::~SharedLightData()
{
    commandBuffers.RemoveAll();
}

void SharedLightData::DeleteSelf()
{
    // The memory label has to match the one Create and CreateCopy allocate with.
    TAVIX_DELETE(this, kMemVertexData);
}

SharedLightData* SharedLightData::Create()
{
    return TAVIX_NEW(SharedLightData, kMemVertexData)();
}

SharedLightData* SharedLightData::CreateCopy(const SharedLightData& other)
{
    // Fields are copied one by one, so a field added to the class must be added here too.
    SharedLightData* copy = TAVIX_NEW(SharedLightData, kMemVertexData)();
    copy->ownerInstanceID = other.ownerInstanceID;
    copy->color = other.color;
    copy->cullingMask = other.cullingMask;
    copy->type = other.type;
    copy->intensity = other.intensity;
    copy->range = other.range;
    copy->spotAngle = other.spotAngle;
    copy->cookieSize = other.cookieSize;
    copy->spotCotangent = other.spotCotangent;
    copy->spotInverseCosine = other.spotInverseCosine;
    copy->renderMode = other.renderMode;
    copy->lightmapping = other.lightmapping;
    copy->hasCookie = other.hasCookie;
    copy->drawHalo = other.drawHalo;
    copy->actuallyLightmapped = other.actuallyLightmapped;
    copy->flare = other.flare;
    copy->cookie = other.cookie;
    copy->shadows = other.shadows;
    copy->gpuData = other.gpuData;
    copy->linearColor = other.linearColor;
    copy->commandBuffers.CopyFrom(other.commandBuffers);
    copy->localToWorld = other.localToWorld;
    copy->worldToLocal = other.worldToLocal;
    return copy;
}

void SharedLightData::Reset()
{
    // The cookie and flare IDs, matrices, command buffers and gpuData are left alone. hasCookie is
    // cleared although the cookie ID stays; the next Precalc sets it again if the texture is
    // found.
    shadows.Reset();
    renderMode = kLightRenderModeAuto;
    type = kLightPoint;
    intensity = 1.0f;
    range = 10.0f;
    spotAngle = 30.0f;
    cookieSize = 10.0f;
    // Both cone terms belong to the 30 degree default: half is 15 degrees, cot 15 = 3.732 and 1 /
    // cos 15 = 1.035. Change them together with spotAngle.
    spotCotangent = 3.7320507f;
    spotInverseCosine = 1.0352762f;
    color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    lightmapping = kLightmappingRealtimeOnly;
    hasCookie = 0;
    drawHalo = 0;
    cullingMask = 0xFFFFFFFFu;
    linearColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

void SharedLightData::UpdateTransform(const Transform& transform)
{
    localToWorld = transform.GetLocalToWorldMatrixNoScale();
    worldToLocal = transform.GetWorldToLocalMatrixNoScale();
}

void SharedLightData::Precalc()
{
    hasCookie = static_cast<Texture*>(PPtr<Texture>::FromInstanceID(cookie)) != nullptr ? 1 : 0;
    const float i = intensity;
    // Intensity goes in before the gamma curve: 2 x 0.5 converts as 1.0 and stays 1.0, whereas
    // converting 0.5 first would give about 0.43. Alpha is only scaled.
    linearColor = ColorRGBAf(GammaToLinearSpace(i * color.r), GammaToLinearSpace(i * color.g),
                             GammaToLinearSpace(i * color.b), i * color.a);
    const float half = spotAngle * 0.5f / 360.0f * 2.0f * 3.1415927f;
    spotCotangent = std::cos(half) / std::sin(half);
    spotInverseCosine = 1.0f / std::cos(half);
    ComputeGpuData(gpuData);
}

void SharedLightData::ComputeGpuData(LightGpuData& output) const
{
    ColorRGBAf scaled = color * intensity;
    // Converted only when rendering linear, unlike linearColor, which Precalc converts in either
    // colour space.
    if (GetActiveColorSpace() == 1)
        scaled = ColorRGBAf(GammaToLinearSpace(scaled.r), GammaToLinearSpace(scaled.g), GammaToLinearSpace(scaled.b),
                            scaled.a);
    output.color = Vector4f(scaled.r, scaled.g, scaled.b, scaled.a);
    output.range = range;
    const Vector3f position = GetPosition();
    const Vector3f forward = GetDirection();
    // 25 / 0 is +infinity for a light of range 0: culling drops such lights.
    const float attenuation = 25.0f / (range * range);
    switch (type)
    {
    case kLightSpot:
        output.position = Vector4f(position, 1.0f);
        output.spotDirection = Vector4f(forward, 0.0f);
        output.attenuation = attenuation;
        output.spotAngle = spotAngle;
        output.type = float(kLightSpot);
        break;
    case kLightDirectional:
        output.position = Vector4f(forward, 0.0f);
        output.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        output.attenuation = 0.0f;
        output.spotAngle = -1.0f;
        output.type = float(kLightDirectional);
        break;
    case kLightPoint:
        output.position = Vector4f(position, 1.0f);
        output.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        output.attenuation = attenuation;
        output.spotAngle = -1.0f;
        output.type = float(kLightPoint);
        break;
    case kLightArea:
        // Position, spotDirection, attenuation and spotAngle keep whatever output held before.
        output.type = float(kLightArea);
        break;
    default:
        ErrorStringObject("Unsupported light type", ownerInstanceID);
        break;
    }
}
