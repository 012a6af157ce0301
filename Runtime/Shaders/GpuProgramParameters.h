#pragma once
// What a GPU program reads: its own vector, matrix, texture and buffer
// parameters and constant-buffer bindings, and its constant buffers with
// their vector and matrix parameters.
//
// This is the least record the program blob reader fills: the builders it
// calls, over plain lists that keep names as text. The shader code's full
// record (names interned as property names, lookups and value packing)
// replaces it and keeps these builder calls.
//
// The values A, B and C belong to the back end's parameter layout (value
// type, rows, columns); they are carried over as read.
//
// Threads: a plain value, used by the thread that builds the program.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"

class GpuProgramParameters
{
public:
    struct VectorParameter
    {
        std::string name;
        int32_t index;
        int32_t valueA;
        int32_t valueC;
    };
    struct MatrixParameter
    {
        std::string name;
        int32_t index;
        int32_t valueA;
        int32_t valueB;
    };
    struct TextureParameter
    {
        std::string name;
        int32_t index;
        int32_t dimension;
        int32_t sampler;  // -1: none
    };
    struct BufferParameter
    {
        std::string name;
        int32_t index;
    };
    struct ConstantBufferBinding
    {
        std::string name;
        int32_t index;
    };
    template<class T>
    using List = std::vector<T, StlAllocator<T, kMemShader>>;
    struct ConstantBuffer
    {
        std::string name;
        int32_t size;
        List<VectorParameter> vectorParams;
        List<MatrixParameter> matrixParams;
    };

    // Vector and matrix parameters go to the last constant buffer added, or
    // to the program's own lists while there is none.
    void AddConstantBuffer(const char* name, int32_t size);
    void AddConstantBufferBinding(const char* name, int32_t index);
    void AddVectorParam(int32_t index, int32_t valueA, int32_t valueC, const char* name);
    void AddMatrixParam(int32_t index, int32_t valueA, const char* name, int32_t valueB);
    void AddTextureParam(int32_t index, const char* name, int32_t dimension, int32_t sampler);
    void AddBufferParam(int32_t index, const char* name);

    const List<VectorParameter>& GetVectorParams() const { return m_VectorParams; }
    const List<MatrixParameter>& GetMatrixParams() const { return m_MatrixParams; }
    const List<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const List<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const List<ConstantBufferBinding>& GetConstantBufferBindings() const { return m_ConstantBufferBindings; }
    const List<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }

private:
    List<VectorParameter> m_VectorParams;
    List<MatrixParameter> m_MatrixParams;
    List<TextureParameter> m_TextureParams;
    List<BufferParameter> m_BufferParams;
    List<ConstantBufferBinding> m_ConstantBufferBindings;
    List<ConstantBuffer> m_ConstantBuffers;
};
