#pragma once
// CPU skinning and blend shapes: one SkinRecord per skinned renderer and
// frame, run as a job (SkinRecordJob) or directly (DeformSkinnedMesh).
// Blend shapes add their weighted per-vertex deltas first, then every
// vertex of the mesh's first stream (position, normal, tangent) is
// transformed by the blend of one, two or four bone matrices into a
// buffer of the same layout.
//
// A record is one TempJobAlloc block (64-byte aligned): the header below,
// then the bone matrices, then the blend-shape weights. It holds a
// reference to the mesh's shared data while it lives, so the source
// vertices outlive a main-thread edit of the mesh (the edit copies them
// first); the blend-shape data it points to is the mesh's own, which the
// caller leaves alone until the record has run.
//
// Threads: a record belongs to the job that runs it; its bone matrices are
// read only after its dependency fence (the job computing them).

#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"

struct BlendShapeData;
class GfxBuffer;
class SharedMeshData;

struct alignas(64) SkinRecord
{
    // Replaces outputVertices when the job starts (the device fills it
    // when skinning into its own buffer). Must stay the first field.
    void* outputOverride;
    int32_t bonesPerVertex;        // 1, 2 or 4
    const void* influences;        // per-vertex records of that kind
    int32_t boneCount;             // 0: no bone skinning
    const uint8_t* sourceVertices; // first byte of the mesh's first stream
    uint8_t* outputVertices;
    int32_t sourceStride;
    int32_t outputStride;
    int32_t normalOffset;
    int32_t tangentOffset;
    uint8_t hasNormals;
    uint8_t hasTangents;
    int32_t vertexCount;
    Matrix4x4f* boneMatrices;      // boneCount matrices (one without bones)
    float* blendShapeWeights;      // one per active channel
    int32_t blendShapeCount;       // active channels
    const BlendShapeData* blendShapeData;
    JobFence dependency;           // the bone-matrix job; empty when none
    uint8_t freeAfterRun;
    uint8_t deviceSkinning;        // the device skins (GPU path)
    uint8_t noCloth;
    GfxBuffer* skinBuffer;         // the mesh's GPU influences (GPU path)
    SharedMeshData* sharedMeshData; // a reference held until freed, or null
};

// A record with room for boneCount matrices (one when both counts are 0)
// and channelCount weights, header zeroed and freeAfterRun set; the
// matrices and weights pointers point into the block when there is room
// for them. A caller that wants no matrix clears the pointer. Null when
// the memory cannot be had.
SkinRecord* AllocateSkinRecord(int32_t boneCount, int32_t channelCount);
// Waits for the dependency, drops the shared-data reference and frees the
// block; null does nothing.
void FreeSkinRecord(SkinRecord* record);
// The job entry: the output override, DeformSkinnedMesh, then
// FreeSkinRecord when freeAfterRun is set.
void SkinRecordJob(void* record);
// Blend shapes, then bones, from the source into the output (see the file
// comment); without either, a copy (with the single matrix's 3x3 part on
// the positions when it is set). Bone indices must be below boneCount
// (Mesh::CheckBoneIndices).
void DeformSkinnedMesh(SkinRecord& record);
// The source vertices copied into block (vertexCount x sourceStride bytes)
// with the active channels' weighted deltas added.
void ApplyBlendShapes(const SkinRecord& record, uint8_t* block);
