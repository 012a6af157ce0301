#version 300 es
// The G-buffer of the mirror: no albedo, white specular at full
// smoothness, the world normal in 0..1, and no light yet (exp2(-0) = 1 without HDR);
// the deferred reflections add the probe.
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out highp vec3 xlv_NORMAL;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
}
#endif

#ifdef FRAGMENT
precision highp float;
in highp vec3 xlv_NORMAL;
layout(location = 0) out vec4 tavix_GBuffer0;
layout(location = 1) out vec4 tavix_GBuffer1;
layout(location = 2) out vec4 tavix_GBuffer2;
layout(location = 3) out vec4 tavix_GBuffer3;
void main()
{
    vec3 n = normalize(xlv_NORMAL);
    tavix_GBuffer0 = vec4(0.0, 0.0, 0.0, 1.0);
    tavix_GBuffer1 = vec4(1.0);
    tavix_GBuffer2 = vec4(n * 0.5 + 0.5, 1.0);
    tavix_GBuffer3 = vec4(1.0);
}
#endif
