// twin: Internal-ErrorShader.shader.0.glsl
#include <metal_stdlib>
using namespace metal;

struct VertexInput
{
    float4 _glesVertex [[attribute(0)]];
};

struct VertexOutput
{
    float4 position [[position]];
};

struct Uniforms
{
    float4x4 glstate_matrix_mvp;
};

vertex VertexOutput xlatMtlMain(VertexInput input [[stage_in]], constant Uniforms& uniforms [[buffer(0)]])
{
    VertexOutput output;
    output.position = uniforms.glstate_matrix_mvp * input._glesVertex;
    return output;
}
