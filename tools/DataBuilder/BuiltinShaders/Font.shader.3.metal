// twin: Font.shader.0.glsl
#include <metal_stdlib>
using namespace metal;

struct FragmentInput
{
    float4 position [[position]];
    float4 xlv_COLOR [[user(xlv_COLOR)]];
    float2 xlv_TEXCOORD0 [[user(xlv_TEXCOORD0)]];
};

// The atlas holds coverage in alpha only.
fragment float4 xlatMtlMain(FragmentInput input [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
                            sampler _MainTexSampler [[sampler(0)]])
{
    return float4(input.xlv_COLOR.rgb, input.xlv_COLOR.a * _MainTex.sample(_MainTexSampler, input.xlv_TEXCOORD0).a);
}
