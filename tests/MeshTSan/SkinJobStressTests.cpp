// Skin records on job workers while the main thread edits their mesh: each
// record holds the mesh's shared data, so the edit copies it and the job
// keeps reading the vertices it was given; the output matches them.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SkinRecord.h"
#include "Runtime/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/ObjectCleanup.h"

// Skins 4000 vertices in 30 rounds, each one a race between a worker reading the mesh and the main
// thread replacing its vertices. A round's expected output is known from its number alone, so a
// job that picked up the newer vertices would show x values 4000 too high.
TEST(SkinJobStressTest, AMeshEditedWhileItsJobRunsLeavesTheJobItsVertices)
{
    bool startedQueue = false;
    if (!GlobalJobQueueExists())
    {
        StartGlobalJobQueue("Skin Job Stress Jobs", "Worker Thread", 4);
        startedQueue = true;
    }
    constexpr uint32_t kVertices = 4000;
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    mesh->GetWritableSharedData().m_Skin.push_back(BoneInfluence{});
    std::vector<Vector3f> positions(kVertices);
    for (uint32_t i = 0; i < kVertices; ++i)
        positions[i] = Vector3f(float(i), 0.0f, 0.0f);
    mesh->SetVertices(positions.data(), kVertices);
    const uint32_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetTriangles(triangle, 3, 0));
    SharedMeshData& shared = mesh->GetWritableSharedData();
    // Every vertex gets full weight on bone 0. With an identity bind pose and the bone at (0, 1,
    // 0), a vertex at (x, 0, 0) must come out at (x, 1, 0).
    for (BoneInfluence& influence : shared.m_Skin)
        influence = BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}};
    shared.m_BindPose.push_back(Matrix4x4f::identity());
    mesh->GetBoneNameHashes().push_back(1);

    GameObject* bone = CreateGameObjectWithComponents("bone", "Transform", nullptr);
    bone->GetTransform().SetPosition(Vector3f(0, 1, 0));
    SkinnedMeshRenderer renderer;
    renderer.SetMesh(mesh);
    renderer.SetSkinQuality(1);
    renderer.SetBones({PPtr<Transform>(&bone->GetTransform())});

    for (int32_t round = 0; round < 30; ++round)
    {
        SkinRecord* record = renderer.PrepareSkin(kSkinPrepareCPUOutput);
        ASSERT_NE(nullptr, record);
        // The hold has to be taken before the job is scheduled and before SetVertices below; it is
        // what makes the edit copy instead of writing into the data the job reads.
        record->sharedMeshData = mesh->AcquireSharedMeshData();
        // The x of vertex 0 in the data this round's job was given. Round 0 starts at 0 and then
        // writes 4000 + i, which is what round 1 expects with base 4000. The largest x written is
        // 123999, which a float holds exactly, so the checks can use plain equality.
        const float base = float(round * kVertices);
        JobFence fence;
        ScheduleJob(fence, &SkinRecordJob, record);
        // Meanwhile the vertices move on: the edit copies the held data.
        for (uint32_t i = 0; i < kVertices; ++i)
            positions[i] = Vector3f(base + float(kVertices + i), 0.0f, 0.0f);
        mesh->SetVertices(positions.data(), kVertices);
        // The output belongs to the job until the fence is synced, so it is read only after this.
        SyncJobFence(fence);
        const float* out = reinterpret_cast<const float*>(renderer.GetCPUOutput().data());
        // Samples every 97th vertex, 42 per round. The output is tightly packed, three floats per
        // vertex.
        for (uint32_t i = 0; i < kVertices; i += 97)
        {
            ASSERT_EQ(base + float(i), out[i * 3]) << round << " " << i;
            ASSERT_EQ(1.0f, out[i * 3 + 1]) << round << " " << i;
        }
    }

    DestroyHierarchy(bone);
    Object::DestroySingleObject(mesh);
    if (startedQueue)
        StopGlobalJobQueue();
}
