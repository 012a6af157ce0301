#include "Runtime/ParticleSystem/Modules/ShapeModule.h"

#include "Runtime/ParticleSystem/ParticleSystemSettings.h"

ShapeModule::ShapeModule() : ParticleSystemModule(true), triangles(kMemParticles) {}

ShapeModule::~ShapeModule()
{
    meshLink.RemoveFromList();
}

ShapeModule& ShapeModule::operator=(const ShapeModule& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    radius = other.radius;
    angle = other.angle;
    length = other.length;
    boxX = other.boxX;
    boxY = other.boxY;
    boxZ = other.boxZ;
    arc = other.arc;
    placementMode = other.placementMode;
    m_Mesh = other.m_Mesh;
    m_MeshRenderer = other.m_MeshRenderer;
    m_SkinnedMeshRenderer = other.m_SkinnedMeshRenderer;
    m_MeshMaterialIndex = other.m_MeshMaterialIndex;
    m_MeshNormalOffset = other.m_MeshNormalOffset;
    m_UseMeshMaterialIndex = other.m_UseMeshMaterialIndex;
    m_UseMeshColors = other.m_UseMeshColors;
    randomDirection = other.randomDirection;
    resolvedMesh = other.resolvedMesh;
    meshBoundsCenter = other.meshBoundsCenter;
    meshBoundsExtent = other.meshBoundsExtent;
    triangles = other.triangles;
    totalArea = other.totalArea;
    return *this;
}

void ShapeModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    random.SetSeed(ChooseParticleSeed(settings.randomSeed));
}

void ShapeModule::AwakeFromLoad(ParticleSystem* system, const ParticleSystemMainSettings& settings)
{
    DetachFromMesh();
    owner = system;
    ResetSeed(settings);
}

void ShapeModule::DidDeleteMesh()
{
    resolvedMesh = nullptr;
}

void ShapeModule::DidModifyMesh() {}

void ShapeModule::CheckConsistency()
{
    type = ClampParticleSetting(type, 0, kShapeTypeCount - 1);
    placementMode = ClampParticleSetting(placementMode, 0, 2);
    angle = ClampParticleSetting(angle, 0.0f, 90.0f);
    if (!(radius > 0.01f))
        radius = 0.01f;
    for (float* size : {&length, &boxX, &boxY, &boxZ})
        if (!(*size > 0.0f))
            *size = 0.0f;
    arc = ClampParticleSetting(arc, 0.0f, 360.0f);
}

void ShapeModule::Start(const ParticleSystemMainSettings&, const ParticleSystemState&, ParticleSystemParticles&,
                        const Matrix4x4f&, size_t, bool)
{
}

void ShapeModule::CalculateBounds(Vector3f&, Vector3f&, const Vector3f&, float, float) const {}

void ShapeModule::AcquireMeshData(const Matrix4x4f&) {}

void ShapeModule::ReleaseMeshData() {}
