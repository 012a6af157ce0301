#pragma once
// Property values by name, as pass set-up and program parameter packing
// read them: from a material's sheet, falling back to the global sheet, with
// built-in names read from the device's built-in values.
//
// Each lookup also gives a 64-bit source word telling where the value came
// from: the high half is a ShaderPropertySource, the low half the value's
// offset in that sheet's value buffer, the built-in index, or -1.
//
//   kind     search order                                          not found
//   float    name -1: 0; built-in vector name: its x;              0
//            material floats, then global floats
//   vector   name -1: the default; built-in vector name;           zero vector
//            material vectors, then global vectors
//   matrix   name -1: the default; built-in matrix name;           the default (identity)
//            material matrices, then global matrices
//   texture  built-in texture name: the device's slot when it      the default texture of
//            holds a texture of the dimension; then per sheet       the dimension
//            (material, global): the entry when its texture is set
//            and of the dimension, else the entry's default name
//            when that is a built-in texture holding one
//   buffer   name -1: the default; material, then global buffers    the default (0)
//            holding a buffer (non-zero)
//
// A requested dimension of 5 accepts every dimension. Values are the raw
// stored values (linear where the sheet converted them): what shaders get.
//
// Threads: the thread that owns the sheets and the device (main thread).

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class BuiltinParamValues;
class ShaderPropertySheet;

enum ShaderPropertySource : uint32_t
{
    kShaderPropertyFromMaterial = 0,
    kShaderPropertyFromGlobal = 1,
    kShaderPropertyFromBuiltin = 2,
    kShaderPropertyNoName = 3,
    kShaderPropertyNotFound = 4,
};

inline uint64_t MakeShaderPropertySourceWord(ShaderPropertySource source, int32_t index)
{
    return (uint64_t(source) << 32) | uint32_t(index);
}
inline ShaderPropertySource GetShaderPropertySource(uint64_t word) { return ShaderPropertySource(word >> 32); }
inline int32_t GetShaderPropertySourceIndex(uint64_t word) { return int32_t(uint32_t(word)); }

// Where lookups read: either sheet may be null; builtins null reads no
// built-in values (a built-in name is then not found).
struct ShaderPropertySheets
{
    const ShaderPropertySheet* material = nullptr;
    const ShaderPropertySheet* global = nullptr;
    const BuiltinParamValues* builtins = nullptr;

    ShaderPropertySheets() = default;
    ShaderPropertySheets(const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* globalSheet,
                         const BuiltinParamValues* builtinValues)
        : material(materialSheet), global(globalSheet), builtins(builtinValues)
    {
    }
    // The built-in values of the current device (none without a device).
    ShaderPropertySheets(const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* globalSheet);
};

// source may be null.
float LookupFloatProperty(const ShaderPropertySheets& sheets, int32_t name, uint64_t* source);
const Vector4f& LookupVectorProperty(const ShaderPropertySheets& sheets, int32_t name, const Vector4f& defaultValue,
                                     uint64_t* source);
const Matrix4x4f& LookupMatrixProperty(const ShaderPropertySheets& sheets, int32_t name,
                                       const Matrix4x4f& defaultValue, uint64_t* source);
// The texture ID; sourceName (optional) receives the name the texture was
// found under (an entry's built-in default name when that served).
TextureID LookupTextureProperty(const ShaderPropertySheets& sheets, int32_t name, int32_t dimension,
                                uint64_t* source, int32_t* sourceName = nullptr);
ComputeBufferID LookupBufferProperty(const ShaderPropertySheets& sheets, int32_t name, ComputeBufferID defaultValue,
                                     uint64_t* source);

// The identity: what a matrix missing from every sheet reads as.
const Matrix4x4f& GetDefaultShaderMatrix();
