// twin: Internal-BlitCopy.shader.0.glsl
#include <metal_stdlib>
using namespace metal;

struct VertexInput
{
    float4 _glesVertex [[attribute(0)]];
    float4 _glesMultiTexCoord0 [[attribute(1)]];
};

struct VertexOutput
{
    float4 position [[position]];
    float2 xlv_TEXCOORD0 [[user(xlv_TEXCOORD0)]];
};

struct Uniforms
{
    float4x4 glstate_matrix_mvp;
};

vertex VertexOutput xlatMtlMain(VertexInput input [[stage_in]], constant Uniforms& uniforms [[buffer(0)]])
{
    VertexOutput output;
    output.position = uniforms.glstate_matrix_mvp * input._glesVertex;
    output.xlv_TEXCOORD0 = input._glesMultiTexCoord0.xy;
    return output;
}
