// Skinning over stored meshes: any bytes read as a Mesh (the input format
// of fuzz_mesh_read: a selector byte picking the plain, byte-swapped or
// versioned read, then the object), then, when the read leaves a skin whose
// bone indices lie below its bind poses, blend shapes and skinning over its
// first stream at one, two and four bones per vertex into an exactly sized
// output, every channel weighted from the selector. Reading checks the
// blend shapes against the vertices; nothing may read or write outside a
// buffer.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "TextureFuzzSupport.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SkinRecord.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Vertex/VertexFormat.h"

namespace
{
TypeTree* s_Tree = nullptr;

void TearDown()
{
    delete s_Tree;
    s_Tree = nullptr;
    StopTextureFuzzEngine();
}

Mesh* NewMesh()
{
    return static_cast<Mesh*>(Object::Produce(kClassMesh, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

void SetUp()
{
    StartTextureFuzzEngine();
    Mesh* mesh = NewMesh();
    s_Tree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*mesh, *s_Tree, 0);
    Object::DestroySingleObject(mesh);
    std::atexit(&TearDown);
}

void Deform(Mesh& mesh, float weight)
{
    const int32_t boneCount = int32_t(mesh.GetBindPoses().size());
    const VertexData& vertices = mesh.GetVertexData();
    const StreamInfo& stream = vertices.GetStream(0);
    const int32_t vertexCount = int32_t(mesh.GetVertexCount());
    if (vertexCount == 0 || vertices.GetData() == nullptr || stream.stride == 0)
        return;
    const bool skinned = boneCount > 0 && !mesh.GetSkin().empty() && mesh.CheckBoneIndices(boneCount);
    const int32_t channels = int32_t(mesh.GetBlendShapeData().channels.size());
    const ChannelInfo& normal = vertices.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = vertices.GetChannel(kShaderChannelTangent);
    for (int32_t bones : {1, 2, 4})
    {
        SkinRecord* record = AllocateSkinRecord(skinned ? boneCount : 0, channels);
        if (record == nullptr)
            return;
        std::vector<uint8_t> output(size_t(vertexCount) * stream.stride);
        record->bonesPerVertex = bones;
        record->influences = skinned ? mesh.GetBoneInfluences(bones) : nullptr;
        record->boneCount = skinned ? boneCount : 0;
        for (int32_t i = 0; i < record->boneCount; ++i)
            record->boneMatrices[i].SetTranslate(Vector3f(float(i), 0, 0));
        if (record->boneCount == 0)
            record->boneMatrices = nullptr;
        for (int32_t c = 0; c < channels; ++c)
            record->blendShapeWeights[c] = weight * float(c + 1);
        record->blendShapeCount = channels;
        record->blendShapeData = channels > 0 ? &mesh.GetBlendShapeData() : nullptr;
        record->sourceVertices = vertices.GetData() + stream.offset;
        record->outputVertices = output.data();
        record->sourceStride = record->outputStride = stream.stride;
        record->hasNormals = normal.IsValid() && normal.stream == 0 ? 1 : 0;
        record->hasTangents = tangent.IsValid() && tangent.stream == 0 ? 1 : 0;
        record->normalOffset = normal.offset;
        record->tangentOffset = tangent.offset;
        record->vertexCount = vertexCount;
        if (channels > 0)
        {
            std::vector<uint8_t> blended(output.size());
            ApplyBlendShapes(*record, blended.data());
        }
        SkinRecordJob(record);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 2)
        return 0;
    const int32_t read = data[0] & 3;
    Mesh* mesh = NewMesh();
    ReadObjectAs(*mesh, *s_Tree, data + 1, size - 1, read == 3 ? 2 : read);
    Deform(*mesh, float(data[0] >> 2) * 4.0f);
    Object::DestroySingleObject(mesh);
    return 0;
}
