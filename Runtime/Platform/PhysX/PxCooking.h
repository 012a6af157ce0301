#pragma once
// The cooker: turns meshes into collision meshes. Its parameters are kept
// and answered.

#include <cstdint>

#include "Runtime/Platform/PhysX/PxFoundation.h"
#include "Runtime/Platform/PhysX/PxMeshes.h"
#include "Runtime/Platform/PhysX/PxScene.h"

struct PxPlatform
{
    enum Enum : int32_t
    {
        ePC = 0,
        eXENON = 1,
        ePLAYSTATION3 = 2,
        eARM = 3,
    };
};

struct PxMeshCookingHint
{
    enum Enum : int32_t
    {
        eSIM_PERFORMANCE = 0,
        eCOOKING_PERFORMANCE = 1,
    };
};

struct PxCookingParams
{
    explicit PxCookingParams(const PxTolerancesScale& scale)
        : skinWidth(0.025f * scale.length), areaTestEpsilon(0.06f * scale.length * scale.length), scale(scale)
    {
    }

    PxPlatform::Enum targetPlatform = PxPlatform::ePC;
    float skinWidth;
    float areaTestEpsilon;
    bool suppressTriangleMeshRemapTable = false;
    bool buildTriangleAdjacencies = false;
    PxTolerancesScale scale;
    uint32_t meshPreprocessParams = 0;
    float meshWeldTolerance = 0.0f;
    PxMeshCookingHint::Enum meshCookingHint = PxMeshCookingHint::eSIM_PERFORMANCE;
    float meshSizePerformanceTradeoff = 0.55f;
};

class PxCooking
{
public:
    const PxCookingParams& getParams() const { return m_Params; }
    void setParams(const PxCookingParams& params) { m_Params = params; }
    // Writes the layer's cooked triangle mesh (PxMeshes.h): triangles with
    // two equal indices are dropped, the remap keeps the source index of
    // each other one (unless the parameters suppress it); eFLIPNORMALS
    // swaps every triangle's last two indices.
    // False (reported, nothing written) for no points, no triangles left,
    // an index at or past the point count, a point that is not finite or a
    // count above the layer's limits; false when the stream takes less.
    bool cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) const;
    // Writes the hull of the points: at most the descriptor's vertex limit
    // (256 at most) of its vertices, fewer points kept by farthest-point
    // choice when the hull has more. False (reported) for fewer than four
    // points, points that are not finite, a flat or degenerate hull or a
    // descriptor without eCOMPUTE_CONVEX.
    bool cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream,
                        PxConvexMeshCookingResult::Enum* result = nullptr) const;
    void release();

private:
    friend PxCooking* PxCreateCooking(uint32_t, PxFoundation&, const PxCookingParams&);
    PxCooking(PxFoundation& foundation, const PxCookingParams& params) : m_Foundation(foundation), m_Params(params) {}
    ~PxCooking() = default;

    PxFoundation& m_Foundation;
    PxCookingParams m_Params;
};

// Null for another version.
PxCooking* PxCreateCooking(uint32_t version, PxFoundation& foundation, const PxCookingParams& params);
