#version 300 es
// The deferred loops' depth-and-normals texture, in the layout of the
// forward path's (Camera-DepthNormalTexture): the view-space normal's x and
// y in red and green, the depth as a share of the far plane in blue and
// alpha (high and low parts), from the depth texture and the G-buffer's
// world normals.
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraGBufferTexture2;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _WorldToCamera;
in highp vec2 xlv_TEXCOORD0;
layout(location = 0) out vec4 tavix_FragColor;
void main()
{
    float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).x;
    float linear01 = clamp(1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y), 0.0, 0.9999);
    vec3 world = texture(_CameraGBufferTexture2, xlv_TEXCOORD0).xyz * 2.0 - 1.0;
    vec3 n = normalize(mat3(_WorldToCamera) * world);
    vec2 encoded = vec2(1.0, 255.0) * linear01;
    encoded.y = fract(encoded.y);
    encoded.x -= encoded.y / 255.0;
    tavix_FragColor = depth >= 1.0 ? vec4(0.5, 0.5, 1.0, 1.0) : vec4(n.xy * 0.5 + 0.5, encoded);
}
#endif
