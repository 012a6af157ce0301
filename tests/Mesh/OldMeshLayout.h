#pragma once
// A mesh as files of class version 5 and older store it: every vertex
// attribute in an array of its own. Written with the same transfers as any
// record, it gives the old-layout tests, fuzz target and seeds their bytes
// and type tree.

#include <cstdint>
#include <string>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mesh/MeshRecordsTransfer.h"
#include "Runtime/Serialize/TransferDynamicArray.h"
#include "Runtime/Serialize/TransferMath.h"

struct OldStoredColor
{
    uint32_t rgba = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumStoredSize = 4;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(rgba, "rgba"); }
};

struct OldMeshLayout
{
    int32_t version = 4;
    std::string m_Name;
    dynamic_array<SubMesh> m_SubMeshes;
    uint8_t m_MeshCompression = 0;
    dynamic_array<uint8_t> m_IndexBuffer;
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<Vector2f> m_UV;
    dynamic_array<Vector2f> m_UV1;
    dynamic_array<Vector4f> m_Tangents;
    dynamic_array<Vector3f> m_Normals;
    dynamic_array<OldStoredColor> m_Colors;
    AABB m_LocalAABB;

    static const char* GetTypeString() { return "Mesh"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.SetVersion(version);
        transfer.Transfer(m_SubMeshes, "m_SubMeshes");
        transfer.Transfer(m_MeshCompression, "m_MeshCompression");
        transfer.Align();
        TransferAlignedArray(transfer, m_IndexBuffer, "m_IndexBuffer");
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_UV1, "m_UV1");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Colors, "m_Colors");
        transfer.Transfer(m_LocalAABB, "m_LocalAABB");
    }
};
