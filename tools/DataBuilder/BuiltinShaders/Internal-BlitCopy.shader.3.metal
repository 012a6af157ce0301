// twin: Internal-BlitCopy.shader.0.glsl
#include <metal_stdlib>
using namespace metal;

struct FragmentInput
{
    float4 position [[position]];
    float2 xlv_TEXCOORD0 [[user(xlv_TEXCOORD0)]];
};

fragment float4 xlatMtlMain(FragmentInput input [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
                            sampler _MainTexSampler [[sampler(0)]])
{
    return _MainTex.sample(_MainTexSampler, input.xlv_TEXCOORD0);
}
