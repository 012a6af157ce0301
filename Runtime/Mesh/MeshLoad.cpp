// What a mesh does once its fields are read or a script has made it:
// formats the device cannot read are converted, the geometry is uploaded,
// CPU copies that scripts may not read are dropped, the mesh takes an ID,
// and the collision meshes its usage flags ask for are baked.

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Containers/HandleAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/WindZone.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/RenderLoops/IntermediateUsers.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
struct MeshIDAllocator : HandleAllocator
{
    MeshIDAllocator() : HandleAllocator(kMemDynamicArray) {}
};

// Made on first use by the getter below. CleanupBeforeDestroy asks Exists first, so it never
// builds an allocator just to free an ID.
RuntimeStatic<MeshIDAllocator> s_MeshIDs(kMemResource, 16, "", "", kRuntimeStaticCreateOnDemand);
RuntimeStatic<List<Object>> s_WindZones(kMemPhysics, 16, "", "", kRuntimeStaticCreateOnDemand);
}

HandleAllocator& GetMeshIDAllocator() { return *s_MeshIDs.GetOrCreate(); }
List<Object>& GetWindZoneList() { return *s_WindZones.GetOrCreate(); }

namespace
{
WindZoneReader s_WindZoneReader = nullptr;
}

void SetWindZoneReader(WindZoneReader reader) { s_WindZoneReader = reader; }

// out is reset first, then filled by the registered reader. The result is false without a reader,
// when the reader refuses, or when it gave no transform; out may then be incomplete.
bool ReadWindZone(const Object& zone, WindZoneDescription& out)
{
    out = WindZoneDescription();
    return s_WindZoneReader != nullptr && s_WindZoneReader(zone, out) && out.transform != nullptr;
}

void Mesh::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    PrepareAfterLoad();
}

// The order matters: the skin cache goes first because m_Skin may be new, formats are converted
// before the upload that sends them, and CPU copies are dropped only after it.
void Mesh::PrepareAfterLoad()
{
    ClearSkinCache();
    ValidateSubMeshes();
    // GetSkinBuffer sizes its upload by the vertex count, so a shorter skin would be read past its
    // end.
    if (!m_SharedData->m_Skin.empty() && m_SharedData->m_Skin.size() != GetVertexCount())
    {
        ErrorStringObject(FormatString("Mesh '%s' has %u bone influences for %u vertices; the skin is dropped.",
                                       GetName(), uint32_t(m_SharedData->m_Skin.size()), GetVertexCount()),
                          GetInstanceID());
        UnshareMeshData();
        m_SharedData->m_Skin.clear_dealloc();
    }
    ConvertToSupportedVertexFormats();
    // Without a device (tools, tests) the data stays marked for the first
    // draw's upload.
    if ((m_State & (kVertexDataChanged | kIndexDataChanged)) != 0 && GetUncheckedGfxDevice() != nullptr)
        UploadMeshData();
    // A skinned mesh keeps its CPU copies even if scripts may not read it. Unsharing first leaves
    // the data intact for other holders of the block.
    if (!m_IsReadable && m_SharedData->m_Skin.empty())
    {
        UnshareMeshData();
        if (!m_KeepVertices)
            m_SharedData->m_VertexData.FreeData();  // the layout and count stay
        if (!m_KeepIndices)
            m_SharedData->m_IndexBuffer.clear_dealloc();
    }
    // 0 stands for no ID, so a mesh that is loaded again keeps the one it has.
    if (m_MeshID == 0)
        m_MeshID = GetMeshIDAllocator().AllocateIndex();
}

void Mesh::ConvertToSupportedVertexFormats()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const VertexData& vertices = GetVertexData();
    uint16_t formats[kShaderChannelCount];
    vertices.GetChannelFormats(formats);
    uint32_t forced = 0;
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = vertices.GetChannel(c);
        if (!info.IsValid())
            continue;
        uint32_t format = info.format;
        if ((format == kChannelFormatByte && !caps.hasSNorm8Vertices) ||
            (format == kChannelFormatFloat16 && !caps.hasHalfFloatVertices))
            format = kChannelFormatFloat;
        uint32_t dimension = info.dimension;
        // Covers normals that were float already, too: a 4-component Float16 normal becomes 3
        // floats where Float16 is unsupported, and a 4-component float normal becomes 3 floats on
        // any device.
        if (c == kShaderChannelNormal && format == kChannelFormatFloat)
            dimension = 3;
        if (format != info.format || dimension != info.dimension)
        {
            formats[c] = MakeChannelFormat(format, dimension);
            forced |= 1u << c;
        }
    }
    if (forced != 0)
    {
        // Count, channels and stream layout are passed on as they are; only the channels in the
        // forced mask get a new format.
        uint32_t streams[kMaxVertexStreams];
        GetStreamsLayout(streams);
        ResizeVertices(GetVertexCount(), GetChannelMask(), forced, formats, streams);
    }
    ConvertColorsToDeviceOrder(true);
}

void Mesh::BakeCollisionMeshes()
{
    m_CollisionMeshes.Bake(*this, m_MeshUsageFlags);
}

// Bakes only what the flags ask for and what has no handle yet, so repeated calls cost little. A
// handle that exists is kept, whether or not it is marked stale.
void BakedCollisionMeshes::Bake(Mesh& mesh, int32_t usageFlags)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    // A failed bake leaves the handle null; the next call tries again.
    if ((usageFlags & Mesh::kBakeTriangleMesh) != 0 && triangleMesh == nullptr)
        triangleMesh = physics->CreateCollisionMesh(&mesh, 0, Matrix4x4f::identity(), 0);
    if ((usageFlags & Mesh::kBakeConvexMesh) != 0 && convexMesh == nullptr)
        convexMesh = physics->CreateCollisionMesh(&mesh, 1, Matrix4x4f::identity(), 0);
}

void BakedCollisionMeshes::MarkStale()
{
    if (convexMesh != nullptr || triangleMesh != nullptr)
        stale = 1;
}

// The handles are forgotten even when the physics module is gone, and being null afterwards they
// are not released twice by a second call.
void BakedCollisionMeshes::Release()
{
    IPhysics* physics = GetIPhysics();
    if (physics != nullptr && triangleMesh != nullptr)
        physics->ReleaseTriangleMesh(triangleMesh);
    if (physics != nullptr && convexMesh != nullptr)
        physics->ReleaseConvexMesh(convexMesh);
    triangleMesh = nullptr;
    convexMesh = nullptr;
}

void Mesh::CleanupBeforeDestroy()
{
    // Users are told while the mesh still has its data. Clearing the list then unlinks the
    // renderers' nodes, which is what makes MeshRenderer::GetSharedMesh return null from here on.
    NotifyObjectUsers(kDidDeleteMesh);
    m_ObjectUsers.clear();
    IntermediateUsers::Notify(m_IntermediateUsers, kIntermediateUserMeshDeleted);
    m_IntermediateUsers.clear();
    m_CollisionMeshes.Release();
    if (m_RenderData != nullptr)
        m_RenderData->ReleaseBuffers();
    ReleaseSkinBuffers();
    m_State |= kVertexDataChanged | kIndexDataChanged;
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    if (m_RenderData != nullptr)
        m_RenderData->Release();
    m_SharedData = nullptr;
    m_RenderData = nullptr;
    if (m_MeshID != 0 && s_MeshIDs.Exists())
        s_MeshIDs->FreeIndex(m_MeshID);
    m_MeshID = 0;
    Super::CleanupBeforeDestroy();
}
