// twin: Internal-Clear.shader.0.glsl
#include <metal_stdlib>
using namespace metal;

struct FragmentInput
{
    float4 position [[position]];
    float4 xlv_COLOR [[user(xlv_COLOR)]];
};

fragment float4 xlatMtlMain(FragmentInput input [[stage_in]])
{
    return input.xlv_COLOR;
}
