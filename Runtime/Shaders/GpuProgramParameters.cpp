#include "Runtime/Shaders/GpuProgramParameters.h"

void GpuProgramParameters::AddConstantBuffer(const char* name, int32_t size)
{
    m_ConstantBuffers.push_back(ConstantBuffer{name, size, {}, {}});
}

void GpuProgramParameters::AddConstantBufferBinding(const char* name, int32_t index)
{
    m_ConstantBufferBindings.push_back(ConstantBufferBinding{name, index});
}

void GpuProgramParameters::AddVectorParam(int32_t index, int32_t valueA, int32_t valueC, const char* name)
{
    List<VectorParameter>& list = m_ConstantBuffers.empty() ? m_VectorParams : m_ConstantBuffers.back().vectorParams;
    list.push_back(VectorParameter{name, index, valueA, valueC});
}

void GpuProgramParameters::AddMatrixParam(int32_t index, int32_t valueA, const char* name, int32_t valueB)
{
    List<MatrixParameter>& list = m_ConstantBuffers.empty() ? m_MatrixParams : m_ConstantBuffers.back().matrixParams;
    list.push_back(MatrixParameter{name, index, valueA, valueB});
}

void GpuProgramParameters::AddTextureParam(int32_t index, const char* name, int32_t dimension, int32_t sampler)
{
    m_TextureParams.push_back(TextureParameter{name, index, dimension, sampler});
}

void GpuProgramParameters::AddBufferParam(int32_t index, const char* name)
{
    m_BufferParams.push_back(BufferParameter{name, index});
}
