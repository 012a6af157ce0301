#version 300 es
// SHADOWS_SPLIT_SPHERES: the cascade chosen by the split spheres.
#ifdef VERTEX
in vec4 in_POSITION0;
in vec3 in_NORMAL0;
in vec4 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy;
    // The corner's ray to the far plane in view space.
    xlv_RAY = in_NORMAL0;
}
#endif

#ifdef FRAGMENT
precision highp float;
precision highp sampler2DShadow;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 tavix_ShadowSplitSpheres0;
uniform highp vec4 tavix_ShadowSplitSpheres1;
uniform highp vec4 tavix_ShadowSplitSpheres2;
uniform highp vec4 tavix_ShadowSplitSpheres3;
uniform highp vec4 tavix_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_RAY;
out vec4 fragColor;
void main()
{
    // The pixel's point from its depth along the ray, in view and world space.
    highp float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec4 view = vec4(xlv_RAY * linear01, 1.0);
    highp vec4 world = _CameraToWorld * view;
    // Stable fit: a cascade covers its split sphere, not a slice of view
    // depth; the first sphere holding the point is its cascade (none: the
    // point lies beyond the shadows and is lit).
    highp vec3 d0 = world.xyz - tavix_ShadowSplitSpheres0.xyz;
    highp vec3 d1 = world.xyz - tavix_ShadowSplitSpheres1.xyz;
    highp vec3 d2 = world.xyz - tavix_ShadowSplitSpheres2.xyz;
    highp vec3 d3 = world.xyz - tavix_ShadowSplitSpheres3.xyz;
    highp vec4 inside = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), tavix_ShadowSplitSqRadii));
    highp float cascade = inside.x > 0.5 ? 0.0 : inside.y > 0.5 ? 1.0 : inside.z > 0.5 ? 2.0 : inside.w > 0.5 ? 3.0 : 4.0;
    highp vec4 coord = cascade < 0.5 ? _World2Shadow * world
                     : cascade < 1.5 ? _World2Shadow1 * world
                     : cascade < 2.5 ? _World2Shadow2 * world
                     : _World2Shadow3 * world;
    highp float lit = cascade > 3.5 ? 1.0 : textureProj(_ShadowMapTexture, coord);
    fragColor = vec4(mix(_LightShadowData.x, 1.0, lit));
}
#endif
