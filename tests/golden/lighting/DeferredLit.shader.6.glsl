#version 300 es
// The G-buffer of the deferred test surface: albedo, specular (none),
// the world normal in 0..1, and the light buffer started with the ambient
// light (exp2(-light) without HDR, the light itself with HDR).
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
uniform vec4 _Color;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
in highp vec3 xlv_NORMAL;
layout(location = 0) out vec4 tavix_GBuffer0;
layout(location = 1) out vec4 tavix_GBuffer1;
layout(location = 2) out vec4 tavix_GBuffer2;
layout(location = 3) out vec4 tavix_GBuffer3;
void main()
{
    vec3 n = normalize(xlv_NORMAL);
    vec4 n1 = vec4(n, 1.0);
    vec3 ambient = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    vec3 light = _Color.rgb * ambient;
    tavix_GBuffer0 = vec4(_Color.rgb, 1.0);
    tavix_GBuffer1 = vec4(0.0);
    tavix_GBuffer2 = vec4(n * 0.5 + 0.5, 1.0);
    tavix_GBuffer3 = vec4(light, 1.0);
}
#endif
