#version 300 es
// The reflections texture added into the light accumulation target: with
// HDR linearly (blend One One), without it in the light buffer's
// exp2(-light) encoding (blend DstColor Zero multiplies exp2(-reflection)
// in).
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _ProjectionParams;
out highp vec4 xlv_SCREEN;
void main()
{
    vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    vec4 screen = position * 0.5;
    screen.xy = vec2(screen.x, screen.y * _ProjectionParams.x) + screen.w;
    screen.zw = position.zw;
    xlv_SCREEN = screen;
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform sampler2D _CameraReflectionsTexture;
uniform highp float _SrcBlend;
in highp vec4 xlv_SCREEN;
layout(location = 0) out vec4 tavix_FragColor;
void main()
{
    vec3 reflection = texture(_CameraReflectionsTexture, xlv_SCREEN.xy / xlv_SCREEN.w).rgb;
    tavix_FragColor = _SrcBlend == 2.0 ? vec4(exp2(-reflection), 1.0) : vec4(reflection, 0.0);
}
#endif
