#pragma once
// The device's block of built-in shader values: what the engine supplies to
// shader programs by fixed names every frame (transforms, lights, shadows,
// fog, time, ambient and probe data, default textures). 118 vectors of 16
// bytes, then 17 matrices of 64 bytes, then 24 texture records of 16 bytes;
// each value sits at the index of its name in the built-in name groups
// (BuiltinShaderParamNames.h), whose enums index the block.
//
// Each device owns one block (GfxDevice::GetBuiltinParamValues); per-frame
// code writes into it, GPU programs read from it, and
// GfxDevice::SetBuiltinParamValues copies a whole block between devices.
// Owned by the device's thread.

#include <atomic>
#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Vocabulary/BuiltinShaderParamNames.h"

// A default texture's record in the block: the texture bound under the name
// and the dimension a program asks for (the first four fields of a property
// sheet's texture record).
struct BuiltinTextureRecord
{
    TextureID textureID;
    int32_t dimension;          // TextureDimension of the assigned texture, 0 for none
    int32_t requiredDimension;  // 5: any
    int32_t defaultName;        // interned name of the default texture, -1 for none
};
static_assert(sizeof(BuiltinTextureRecord) == 16);

class BuiltinParamValues
{
    // Kept outside the block, whose layout is fixed.
    static inline std::atomic<uint64_t> s_Version{0};
    static void BumpBuiltinParamVersion() { s_Version.fetch_add(1, std::memory_order_relaxed); }

public:
    BuiltinParamValues() { Init(); }
    BuiltinParamValues(const BuiltinParamValues&) = default;
    // A whole block copied in is a write too.
    BuiltinParamValues& operator=(const BuiltinParamValues& other)
    {
        BumpBuiltinParamVersion();
        std::memcpy(m_Vectors, other.m_Vectors, sizeof(m_Vectors));
        std::memcpy(m_Matrices, other.m_Matrices, sizeof(m_Matrices));
        std::memcpy(m_Textures, other.m_Textures, sizeof(m_Textures));
        return *this;
    }

    // Every vector and matrix zero, except x = 1 in vectors 8-15 (the
    // light positions, so an unset light sits at infinity along +x); every
    // texture record {0, 0, 5, -1}.
    void Init();

    const Vector4f& GetVectorParam(BuiltinShaderVectorParam index) const { return m_Vectors[index]; }
    const Matrix4x4f& GetMatrixParam(BuiltinShaderMatrixParam index) const { return m_Matrices[index]; }
    const BuiltinTextureRecord& GetTextureParam(BuiltinShaderTextureParam index) const { return m_Textures[index]; }
    // A writable value counts as changed when it is handed out.
    Vector4f& GetWritableVectorParam(BuiltinShaderVectorParam index)
    {
        BumpBuiltinParamVersion();
        return m_Vectors[index];
    }
    Matrix4x4f& GetWritableMatrixParam(BuiltinShaderMatrixParam index)
    {
        BumpBuiltinParamVersion();
        return m_Matrices[index];
    }
    BuiltinTextureRecord& GetWritableTextureParam(BuiltinShaderTextureParam index)
    {
        BumpBuiltinParamVersion();
        return m_Textures[index];
    }

    void SetVectorParam(BuiltinShaderVectorParam index, const Vector4f& value)
    {
        BumpBuiltinParamVersion();
        m_Vectors[index] = value;
    }
    void SetMatrixParam(BuiltinShaderMatrixParam index, const Matrix4x4f& value)
    {
        BumpBuiltinParamVersion();
        m_Matrices[index] = value;
    }
    void SetTextureParam(BuiltinShaderTextureParam index, TextureID texture, int32_t dimension)
    {
        BumpBuiltinParamVersion();
        m_Textures[index].textureID = texture;
        m_Textures[index].dimension = dimension;
    }
    // Changes with every write to any block (and at every Init): values
    // read from the blocks are still current while it is unchanged.
    static uint64_t GetVersion() { return s_Version.load(std::memory_order_relaxed); }

private:
    Vector4f m_Vectors[kShaderVecCount];
    Matrix4x4f m_Matrices[kShaderMatCount];
    BuiltinTextureRecord m_Textures[kShaderTexCount];
};
static_assert(sizeof(BuiltinParamValues) == 118 * 16 + 17 * 64 + 24 * 16);
