#pragma once
// Mesh (class 43, base NamedObject): indexed triangle geometry.
//
// The geometry lives in a reference-counted SharedMeshData that jobs and
// render threads may hold while the main thread edits the mesh: every edit
// first makes the mesh the block's only holder (UnshareMeshData), so a
// block someone else holds never changes. The GPU side (index and vertex
// buffers, the vertex layout) is a SharedMeshRenderingData, shared the
// same way.
//
// Geometry read from files is not trusted: at load, submeshes whose ranges
// leave the index buffer, start at an odd byte or name vertices past the
// vertex count are emptied (logged), so bounds, triangulation, GetIndices
// and draws never read outside the buffers.
//
// Users: components link a node into the object-user list (AddObjectUser)
// and hear "OnDidModifyMesh", "OnDidModifyMeshBounds" and
// "OnDidModifyMeshDelete"; intermediate renderers have a list of their own.
//
// Main thread only, except AcquireSharedMeshData's reference.

#include <cstdint>
#include <cstring>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/GameObject/NamedObject.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mesh/BlendShapeData.h"
#include "Runtime/Mesh/SharedMeshData.h"

class GfxBuffer;
class IntermediateRenderer;
class MessageIdentifier;
class SharedMeshRenderingData;
class VertexChannelLayout;
struct DrawBuffersRange;
struct MeshDrawBuffers;

// A strided run of one channel's values. Vertex layouts pack channels
// without padding (a Float16 or byte channel can leave a stride that is not
// a multiple of 4), so values are copied in and out, never referenced.
template<class T>
struct StrideIterator
{
    uint8_t* address = nullptr;
    uint32_t stride = 0;

    T Get(size_t i) const
    {
        T value;
        std::memcpy(&value, address + i * stride, sizeof(T));
        return value;
    }
    void Set(size_t i, const T& value) const { std::memcpy(address + i * stride, &value, sizeof(T)); }
    bool IsNull() const { return address == nullptr; }
};

// The physics module's baked collision meshes of a mesh.
struct BakedCollisionMeshes
{
    void* convexMesh = nullptr;
    void* triangleMesh = nullptr;
    uint8_t stale = 0;

    // Bakes what the usage flags ask for and is not baked yet.
    void Bake(class Mesh& mesh, int32_t usageFlags);
    // Marks the baked meshes out of date (only when one exists).
    void MarkStale();
    // Hands both meshes back to the physics module.
    void Release();
};

class Mesh : public NamedObject
{
    DECLARE_OBJECT_CLASS(Mesh, NamedObject, kClassMesh)
public:
    enum StateBits : uint8_t
    {
        kVertexDataChanged = 1 << 0,
        kIndexDataChanged = 1 << 1,
        kDynamicUsageHint = 1 << 2,
        kSecondUsageHint = 1 << 3,
        kColorsInDeviceOrder = 1 << 4,
    };
    enum UsageFlags : int32_t
    {
        kBakeConvexMesh = 2,
        kBakeTriangleMesh = 4,
    };
    enum SetIndicesFlags : uint32_t
    {
        kIndices16Bit = 1,
        kMarkCollisionStale = 4,
    };
    enum { kMaxVertexCount = 65535 };

    Mesh(int32_t memoryLabel, int32_t creationMode);
    ~Mesh() override;

    // ---- Object operations ----
    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    // The post-load hook (on the loading thread): BakeCollisionMeshes.
    void AwakeFromLoadThreaded() override { BakeCollisionMeshes(); }
    // Bakes the collision meshes the usage flags ask for and lacks.
    void BakeCollisionMeshes();
    bool ClassFlagQuery() const override { return true; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // ---- Shared data ----
    // A reference for a reader on another thread; release it with Release.
    SharedMeshData* AcquireSharedMeshData() const;
    const SharedMeshData& GetSharedData() const { return *m_SharedData; }
    // Writers: the mesh becomes the data's only holder first.
    SharedMeshData& GetWritableSharedData()
    {
        UnshareMeshData();
        return *m_SharedData;
    }
    void UnshareMeshData();
    SharedMeshRenderingData* GetRenderingData() const { return m_RenderData; }
    void UnshareRenderingData();

    const VertexData& GetVertexData() const { return m_SharedData->m_VertexData; }
    uint32_t GetVertexCount() const { return m_SharedData->GetVertexCount(); }
    uint32_t GetChannelMask() const { return m_SharedData->m_VertexData.GetChannelMask(); }
    const dynamic_array<uint8_t>& GetIndexBuffer() const { return m_SharedData->m_IndexBuffer; }
    const dynamic_array<Matrix4x4f>& GetBindPoses() const { return m_SharedData->m_BindPose; }
    const dynamic_array<BoneInfluence>& GetSkin() const { return m_SharedData->m_Skin; }

    // ---- Vertex layout ----
    // Adds (wanted & ~current) | forced channels and removes current &
    // ~wanted, in the given formats (8 entries) and stream masks; nothing
    // when the count and channels stay.
    void ResizeVertices(uint32_t vertexCount, uint32_t wantedChannels, uint32_t forcedChannels,
                        const uint16_t* formats, const uint32_t* streamMasks);
    // Default formats and the mesh's stream layout.
    void ResizeVertices(uint32_t vertexCount, uint32_t channels);
    // The stream masks a resize uses: the skinned layout for skinned or
    // blend-shaped meshes, else the current streams with the rest in 0.
    void GetStreamsLayout(uint32_t* streamMasks) const;
    void RemoveChannel(int32_t channel);

    // ---- Submeshes ----
    int32_t GetSubMeshCount() const { return int32_t(m_SharedData->m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(int32_t index) const { return m_SharedData->m_SubMeshes[index]; }
    // The submesh's first index; null when the index buffer is empty or
    // its first byte lies at or past the end.
    const uint16_t* GetSubMeshIndexData(int32_t subMesh) const;
    // The draw range; strips when convertStrips and quads when not are
    // drawn as their triangulated list.
    DrawBuffersRange GetSubMeshForDraw(int32_t subMesh, bool convertStrips) const;

    // ---- Bounds ----
    const AABB& GetBounds() const { return m_LocalAABB; }
    void SetBounds(const AABB& bounds) { m_LocalAABB = bounds; }
    void RecalculateBoundsInternal();
    void RecalculateSubMeshBounds(int32_t subMesh);
    // Bounds of the mesh and every submesh, then tells the users.
    void RecalculateBounds();
    void UpdateSubMeshVertexRange(int32_t subMesh);

    // ---- Changes and users ----
    void SetChannelsDirty(uint32_t changedChannels, bool indicesChanged);
    void NotifyObjectUsers(const MessageIdentifier& message);
    // Links a user's node at the tail of the object-user list.
    void AddObjectUser(ListNode<Object>& node) { m_ObjectUsers.push_back(node); }
    List<Object>& GetObjectUsers() { return m_ObjectUsers; }
    List<IntermediateRenderer>& GetIntermediateUsers() { return m_IntermediateUsers; }

    // ---- Channels ----
    StrideIterator<Vector3f> GetChannelBegin3(int32_t channel, uint32_t format = kChannelFormatFloat,
                                              uint32_t minDimension = 3) const;
    StrideIterator<Vector3f> GetChannelEnd3(int32_t channel, uint32_t format = kChannelFormatFloat,
                                            uint32_t minDimension = 3) const;
    StrideIterator<Vector4f> GetChannelBegin4(int32_t channel) const;
    StrideIterator<ColorRGBA32> GetColorBegin() const;
    StrideIterator<ColorRGBAf> GetColorFloatBegin() const;
    // Each fills one value per vertex, converted from the stored format
    // (nothing when the channel is absent).
    void GetVertices(Vector3f* out) const;
    void GetNormals(Vector3f* out) const;
    void GetTangents(Vector4f* out) const;
    void GetColors32(ColorRGBA32* out) const;
    void GetColorsFloat(ColorRGBAf* out) const;
    // uvSet 0-3, dimension 1-4 floats per vertex.
    void GetUVs(int32_t uvSet, float* out, int32_t dimension) const;

    // ---- Colour order ----
    void ConvertColorsToDeviceOrder(bool convert);
    void ConvertColorsFromDeviceOrder(bool convert);

    // ---- Whole-mesh operations ----
    void Clear(bool keepVertexLayout);
    void SwapIndexBytes();
    // Empties (logged) every submesh whose stored range or vertices fall
    // outside the buffers; true when all were sound.
    bool ValidateSubMeshes();

    // ---- Edits (checked; refusals are logged and change nothing) ----
    void SetVertices(const Vector3f* positions, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    void SetColors32(const ColorRGBA32* colors, uint32_t count);
    void SetUVs(int32_t uvSet, const float* uvs, int32_t dimension, uint32_t count);
    void SetUV(int32_t uvSet, const float* uvs, uint32_t count) { SetUVs(uvSet, uvs, 2, count); }
    bool SetTriangles(const uint32_t* indices, uint32_t count, int32_t subMesh);
    bool SetIndices(const void* indices, uint32_t count, int32_t subMesh, int32_t topology, uint32_t flags);
    void GetIndices(dynamic_array<uint32_t>& out, int32_t subMesh) const;
    void SetSubMeshCount(uint32_t count, bool recalculateBounds);
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);

    // ---- GPU ----
    // Uploads what changed since the last upload.
    void UploadMeshData();
    // The buffers and declaration to draw the channels of wantedChannels,
    // with an additional mesh's streams after this mesh's; false when the
    // record holds neither an index buffer nor a stream.
    bool GetMeshBuffers(MeshDrawBuffers& buffers, uint32_t wantedChannels, Mesh* additional = nullptr);
    void ReleaseSkinBuffers();
    // The device lost its context: every buffer goes and the geometry is
    // marked for upload (until then the mesh draws nothing).
    void ReleaseBuffersOfLostContext();
    // On the new context: uploads the geometry again from the mesh's own
    // copy, or, for a mesh that dropped it after loading, reads the mesh
    // again from its file; without either the mesh stays undrawn.
    void UploadAfterContextLoss();
    // Every mesh's two steps, in the order ContextLossSeams gives them.
    static void ReleaseAllBuffersOfLostContext();
    static void UploadAllAfterContextLoss();
    // Skin caches freed, bone index cache reset, GPU skin buffers released.
    void ClearSkinCache();

    // ---- Load preparation ----
    void PrepareAfterLoad();
    void ConvertToSupportedVertexFormats();

    // ---- Fields ----
    uint8_t GetState() const { return m_State; }
    void SetStateBits(uint8_t bits, bool on) { m_State = on ? uint8_t(m_State | bits) : uint8_t(m_State & ~bits); }
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool GetKeepVertices() const { return m_KeepVertices; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    bool GetKeepIndices() const { return m_KeepIndices; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    // 0 none, 1 to 3 the stored form's quantisation levels.
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level > 3 ? 3 : level; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    uint32_t GetMeshID() const { return m_MeshID; }
    const BakedCollisionMeshes& GetBakedCollisionMeshes() const { return m_CollisionMeshes; }
    BlendShapeData& GetBlendShapeData() { return m_Shapes; }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    int32_t GetMaxBoneIndexCache() const { return m_MaxBoneIndex; }
    // One name hash per bone (the bind poses' order) and the root bone's (0
    // when absent).
    const dynamic_array<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    dynamic_array<uint32_t>& GetBoneNameHashes() { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }

    // ---- Skin ----
    // Whether every bone index of the skin is below boneCount. The largest
    // index is cached (-2 once a negative index was met, which keeps
    // failing without another scan); an empty skin caches 0.
    bool CheckBoneIndices(int32_t boneCount);
    // The skin as the kernels read it for 4 bones per vertex; for 2 and 1
    // the reduced caches, built on first request (two-bone weights
    // renormalised, (1, 0) when both are 0; the one-bone cache the first
    // index). Null for an empty skin and for other counts.
    const void* GetBoneInfluences(int32_t bonesPerVertex);
    // The device buffer of those influences for the GPU path, made and
    // filled once (4, 16 or 32 bytes a vertex); null without influences or
    // without drawable buffers.
    GfxBuffer* GetSkinBuffer(int32_t bonesPerVertex);

private:
    void NotifyBoundsChanged();
    // Stored-form steps of Transfer.
    void ReadOldVertexArrays(class VersionedRead& transfer);
    void CheckReadArrays();
    void CreateStoredCollisionMeshes(const dynamic_array<uint8_t>& convex, const dynamic_array<uint8_t>& triangles);
    // The edit shape of normals, tangents, colours and uv sets: channel
    // removed for null or 0, refused for a wrong count, else re-created and
    // filled. False when refused or removed.
    bool SetChannelValues(int32_t channel, uint16_t format, const void* values, uint32_t count,
                          uint32_t valueSize, const char* name);
    void SetIndexData(int32_t subMesh, const void* indices, uint32_t count, int32_t topology, bool is16Bit);

    SharedMeshData* m_SharedData;
    SharedMeshRenderingData* m_RenderData;
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint8_t m_State = kVertexDataChanged | kIndexDataChanged;
    AABB m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    BlendShapeData m_Shapes;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    int32_t m_MaxBoneIndex = -1;
    // Four-, two- and one-bone influences on the GPU.
    GfxBuffer* m_SkinBuffers[3] = {nullptr, nullptr, nullptr};
    BakedCollisionMeshes m_CollisionMeshes;
    int32_t m_MeshUsageFlags = 0;
    uint32_t m_MeshID = 0;
    List<Object> m_ObjectUsers;
    List<IntermediateRenderer> m_IntermediateUsers;
};

// What the device-drawing routines and the skinned renderer ask of meshes
// (MeshDrawSeams, SkinnedMeshRendererFunctions::getBindPoses); the player's
// start-up installs them.
int32_t GetMeshSubMeshCount(const Mesh* mesh);
void GetMeshDrawBuffers(Mesh* mesh, uint32_t channelMask, MeshDrawBuffers* buffers);
// An empty range for a submesh the mesh does not have.
DrawBuffersRange GetMeshSubMeshDrawRange(const Mesh* mesh, int32_t subMesh, bool convertStrips);
// Null and 0 for an object that is no mesh or has no bind poses.
const Matrix4x4f* GetMeshBindPoses(Object* mesh, int32_t* count);

// The process-wide holders of the mesh ID allocator and of the wind-zone
// list: made on first use, freed at engine clean-up.
class HandleAllocator;
HandleAllocator& GetMeshIDAllocator();
List<Object>& GetWindZoneList();
