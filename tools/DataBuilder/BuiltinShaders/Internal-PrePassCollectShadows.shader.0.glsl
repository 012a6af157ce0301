#version 300 es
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
uniform highp vec4 _LightSplitsFar;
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
    // The cascade whose slice holds the view depth (the first four
    // splits' far ends), then the shadow there. The ray's view space looks
    // down +z (its z was negated), so the depth is z itself.
    highp float eyeDepth = view.z;
    highp vec4 beyond = vec4(greaterThanEqual(vec4(eyeDepth), _LightSplitsFar));
    highp float cascade = dot(beyond, vec4(1.0));
    highp vec4 coord = cascade < 0.5 ? _World2Shadow * world
                     : cascade < 1.5 ? _World2Shadow1 * world
                     : cascade < 2.5 ? _World2Shadow2 * world
                     : _World2Shadow3 * world;
    highp float lit = cascade > 3.5 ? 1.0 : textureProj(_ShadowMapTexture, coord);
    fragColor = vec4(mix(_LightShadowData.x, 1.0, lit));
}
#endif
