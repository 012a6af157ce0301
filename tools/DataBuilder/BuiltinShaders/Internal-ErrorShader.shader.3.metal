// twin: Internal-ErrorShader.shader.0.glsl
#include <metal_stdlib>
using namespace metal;

fragment float4 xlatMtlMain()
{
    return float4(1.0, 0.0, 1.0, 1.0);
}
