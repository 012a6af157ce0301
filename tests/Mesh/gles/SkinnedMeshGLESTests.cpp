// A skinned mesh renderer that asks for GPU skinning on the OpenGL ES
// device: the per-frame skinning pass makes its pose buffer and skins on the
// GPU into its output buffer what the CPU path gives for the same bones.

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SkinRecord.h"
#include "Runtime/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/SkinnedMeshRendererSeams.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/ObjectCleanup.h"
#include "tests/GfxDevice/opengles/device/DrawTestSupport.h"

namespace
{
// Skins one mesh twice, on the CPU and through the GPU pass, and compares the two results float by
// float. The fixture turns GPU skinning on in the player settings and connects the bind pose
// lookup; MakeSkinnedRenderer then builds the mesh, three posed bones and the renderer. The CPU
// result is copied out first as the reference, next the per-frame pass runs without and then with
// the renderer's own request, and ReadOutput maps the output buffer. Teardown releases the
// renderer before the mesh, bones and device it depends on.
GameObject* MakeGameObject(const char* name)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    go->SetName(name);
    Transform* transform = static_cast<Transform*>(Object::Produce(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    go->AddComponentInternal(transform);
    go->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    go->Activate();
    return go;
}

class SkinnedMeshGLESTest : public DeviceDrawTest
{
protected:
    void SetUp() override
    {
        DeviceDrawTest::SetUp();
        RenderInto(4, 4, ColorRGBAf(0, 0, 0, 1));
        // Starts from an empty function table, so the bind pose lookup is the one entry this test
        // fills in.
        Seam<SkinnedMeshRendererFunctions>() = SkinnedMeshRendererFunctions{};
        Seam<SkinnedMeshRendererFunctions>().getBindPoses = &GetMeshBindPoses;
        settings = static_cast<PlayerSettings*>(
            Object::Produce(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
        // The player setting alone does not move skinning to the GPU; the renderer has to ask for
        // it too, and the test checks both states.
        settings->gpuSkinning = true;
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
        root = MakeGameObject("root");
    }
    void TearDown() override
    {
        renderer.reset();  // its buffers go while the device exists
        if (mesh != nullptr)
            Object::DestroySingleObject(mesh);
        for (GameObject* bone : bones)
            DestroyHierarchy(bone);
        if (root != nullptr)
            DestroyHierarchy(root);
        // The context lets go of the settings before they are destroyed, so it never holds a
        // pointer to a dead object.
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        if (settings != nullptr)
            Object::DestroySingleObject(settings);
        Seam<SkinnedMeshRendererFunctions>() = SkinnedMeshRendererFunctions{};
        DeviceDrawTest::TearDown();
    }

    // A mesh of 64 vertices with normals and tangents, each blending the
    // three bones, uploaded; the renderer on it with the bones posed.
    void MakeSkinnedRenderer()
    {
        std::vector<Vector3f> positions, normals;
        std::vector<Vector4f> tangents;
        for (int32_t i = 0; i < 64; ++i)
        {
            // Uneven steps give the vertices differing positions and normals, so a result written
            // to the wrong vertex shows up in the comparison.
            const float t = float(i) * 0.37f;
            positions.push_back(Vector3f(std::sin(t) * 2.0f, float(i) * 0.05f - 1.0f, std::cos(t * 1.3f)));
            normals.push_back(Normalize(Vector3f(std::cos(t), 0.3f, std::sin(t))));
            // At right angles to the normal: -sin x cos + cos x sin = 0. The sign in w alternates,
            // so a path that loses or fixes it fails on half the vertices.
            tangents.push_back(Vector4f(-std::sin(t), 0.0f, std::cos(t), i % 2 == 0 ? 1.0f : -1.0f));
        }
        mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        // The skin first, so that the vertices take the skinned stream layout.
        mesh->GetWritableSharedData().m_Skin.push_back(BoneInfluence{});
        mesh->SetVertices(positions.data(), 64);
        mesh->SetNormals(normals.data(), 64);
        mesh->SetTangents(tangents.data(), 64);
        std::vector<uint32_t> indices(64);
        for (uint32_t i = 0; i < 64; ++i)
            indices[i] = i;
        // 63 indices make 21 whole triangles. Vertex 63 belongs to none of them but is skinned and
        // compared like the others.
        EXPECT_TRUE(mesh->SetTriangles(indices.data(), 63, 0));
        SharedMeshData& shared = mesh->GetWritableSharedData();
        // The single placeholder has done its work on the layout; it goes, so that the skin ends
        // up with exactly one influence per vertex.
        shared.m_Skin.clear_dealloc();
        for (int32_t i = 0; i < 64; ++i)
        {
            BoneInfluence influence{};
            // Runs from 0.2 to 0.8, and the other two weights split the rest, so the sum stays 1.
            // For i = 3: 0.5, 0.35 and 0.15. The fourth weight stays zero.
            const float a = 0.2f + 0.6f * float(i % 7) / 6.0f;
            influence.weight[0] = a, influence.weight[1] = (1.0f - a) * 0.7f, influence.weight[2] = (1.0f - a) * 0.3f;
            // Three different bones for each vertex, with the heaviest one rotating: vertex 4
            // takes bones 1, 2 and 0.
            influence.boneIndex[0] = i % 3, influence.boneIndex[1] = (i + 1) % 3, influence.boneIndex[2] = (i + 2) % 3;
            shared.m_Skin.push_back(influence);
        }
        for (int32_t i = 0; i < 3; ++i)
        {
            Matrix4x4f bind = Matrix4x4f::identity();
            // Bone i is later placed at height i, and this moves the vertex down by i first, so
            // each bone turns the mesh about its own height.
            bind.SetTranslate(Vector3f(0.0f, float(-i), 0.0f));
            shared.m_BindPose.push_back(bind);
            // One hash per bone, in the same order as the bind poses.
            mesh->GetBoneNameHashes().push_back(uint32_t(100 + i));
        }
        mesh->AwakeFromLoad(0);

        // The written components are only roughly of unit length, so they are normalized to keep
        // scale out of the pose. Bone 0 stays unrotated.
        const Quaternionf rotations[3] = {Quaternionf::identity(), Normalize(Quaternionf(0.2f, 0.1f, 0.0f, 0.97f)),
                                          Normalize(Quaternionf(-0.3f, 0.0f, 0.4f, 0.86f))};
        SkinnedMeshRenderer::BoneList list;
        for (int32_t i = 0; i < 3; ++i)
        {
            bones.push_back(MakeGameObject("bone"));
            Transform& transform = bones.back()->GetTransform();
            transform.SetPosition(Vector3f(0.5f * float(i), float(i), 0.2f));
            transform.SetRotation(rotations[i]);
            // The position in this list is what the influences' bone indices refer to, so it must
            // follow the order of the bind poses.
            list.push_back(PPtr<Transform>(&transform));
        }
        renderer = std::make_unique<SkinnedMeshRenderer>();
        renderer->SetGameObject(root);
        renderer->SetMesh(mesh);
        renderer->SetBones(list);
    }

    // What the CPU path writes for the renderer (the mesh's stream layout).
    std::vector<float> DeformOnCPU()
    {
        SkinRecord* record = renderer->PrepareSkin(kSkinPrepareCPUOutput);
        EXPECT_NE(record, nullptr);
        // GoogleTest's ASSERT macros need a function returning void, so the failure is recorded
        // above and an empty result returned; the caller's size check then stops the test.
        if (record == nullptr)
            return {};
        DeformSkinnedMesh(*record);
        // The record is the caller's to free. The deformed vertices stay with the renderer and are
        // read after it has gone.
        FreeSkinRecord(record);
        const dynamic_array<uint8_t>& out = renderer->GetCPUOutput();
        std::vector<float> floats(out.size() / 4);
        std::memcpy(floats.data(), out.data(), floats.size() * 4);
        return floats;
    }

    // Without a buffer or a mapping the result stays all zeros, which cannot pass for skinned data
    // because the reference holds unit normals.
    std::vector<float> ReadOutput(size_t floats)
    {
        std::vector<float> out(floats, 0.0f);
        DrawBufferCommonGLES* buffer = GetDrawBufferGLES(renderer->GetOutputBuffer());
        DataBufferGLES* data = buffer != nullptr ? buffer->GetDataBuffer() : nullptr;
        if (data == nullptr)
            return out;
        if (const void* mapped = data->Map(0, uint32_t(floats * 4), GL_MAP_READ_BIT))
            std::memcpy(out.data(), mapped, floats * 4);
        data->Unmap();
        return out;
    }

    // These raw pointers are owned by the fixture and destroyed in TearDown. They stay null until
    // made, so a skipped test tears down cleanly.
    PlayerSettings* settings = nullptr;
    GameObject* root = nullptr;
    Mesh* mesh = nullptr;
    std::vector<GameObject*> bones;
    std::unique_ptr<SkinnedMeshRenderer> renderer;
};

// Works in place on three floats, whose length must not be zero.
void Normalize3(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int32_t i = 0; i < 3; ++i)
        v[i] /= length;
}
}  // namespace

TEST_F(SkinnedMeshGLESTest, ARendererAskingForGPUSkinningSkinsOnTheDeviceAsTheCPUDoes)
{
    // Checked before the mesh and renderer are made, since the GPU path depends on transform
    // feedback.
    if (!GetGraphicsCaps().hasTransformFeedback)
        GTEST_SKIP() << "no transform feedback at this GL level";
    MakeSkinnedRenderer();
    const uint32_t stride = mesh->GetVertexData().GetStream(0).stride;
    // 12 + 12 + 16 = 40 bytes, or ten floats per vertex; the offsets 3 and 6 used below for normal
    // and tangent rest on this layout.
    ASSERT_EQ(stride, 40u);  // position, normal, tangent: the stream the GPU path writes
    std::vector<float> cpu = DeformOnCPU();
    ASSERT_EQ(cpu.size(), size_t(64) * 10);
    for (size_t v = 0; v < 64; ++v)
    {
        // Blending several rotations shortens a vector, so the CPU's normals and tangents have to
        // be brought to unit length before comparing. The tangent's w, at offset 9, is left alone.
        Normalize3(&cpu[v * 10 + 3]);  // the GPU writes unit normals and tangents
        Normalize3(&cpu[v * 10 + 6]);
    }

    // Without the renderer's request the pass skins on the CPU and makes no
    // pose buffer.
    renderer->AddToSkinnedList();
    // Two passes without the request still leave no target, so it is the request and not a further
    // frame that brings it about.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(kSkinUpdateRender);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(kSkinUpdateRender);
    EXPECT_EQ(renderer->GetSkinningTarget(), nullptr);

    renderer->SetGPUSkinningRequested(true);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(kSkinUpdateRender);
    // Fatal on failure, as the lines below go on to use the output buffer.
    ASSERT_NE(renderer->GetSkinningTarget(), nullptr);
    EXPECT_EQ(renderer->GetOutputBuffer()->GetUsage(), 3);
    const std::vector<float> gpu = ReadOutput(cpu.size());
    float worst = 0.0f;
    for (size_t i = 0; i < cpu.size(); ++i)
        worst = std::max(worst, std::fabs(gpu[i] - cpu[i]));
    // The bound holds for the largest single difference among all 640 floats, so one bad component
    // cannot be averaged away.
    EXPECT_LE(worst, 1e-5f);
}
