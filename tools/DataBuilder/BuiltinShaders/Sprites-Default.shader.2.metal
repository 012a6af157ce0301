// twin: Sprites-Default.shader.0.glsl
#include <metal_stdlib>
using namespace metal;

struct VertexInput
{
    float4 _glesVertex [[attribute(0)]];
    float4 _glesColor [[attribute(1)]];
    float4 _glesMultiTexCoord0 [[attribute(2)]];
};

struct VertexOutput
{
    float4 position [[position]];
    float4 xlv_COLOR [[user(xlv_COLOR)]];
    float2 xlv_TEXCOORD0 [[user(xlv_TEXCOORD0)]];
};

struct Uniforms
{
    float4x4 glstate_matrix_mvp;
    float4 _Color;
};

vertex VertexOutput xlatMtlMain(VertexInput input [[stage_in]], constant Uniforms& uniforms [[buffer(0)]])
{
    VertexOutput output;
    output.position = uniforms.glstate_matrix_mvp * input._glesVertex;
    output.xlv_COLOR = input._glesColor * uniforms._Color;
    output.xlv_TEXCOORD0 = input._glesMultiTexCoord0.xy;
    return output;
}
