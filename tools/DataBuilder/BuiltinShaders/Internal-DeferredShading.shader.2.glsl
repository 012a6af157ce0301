#version 300 es
// The final pass of a camera without HDR: the light buffer's exp2(-light)
// (see pass 0) decoded into the camera's target where a deferred object
// covers the pixel (stencil bit 0x80).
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
uniform sampler2D _LightBuffer;
in highp vec2 xlv_TEXCOORD0;
layout(location = 0) out vec4 tavix_FragColor;
void main()
{
    vec4 encoded = max(texture(_LightBuffer, xlv_TEXCOORD0), vec4(1.0 / 1024.0));
    tavix_FragColor = vec4(-log2(encoded.rgb), 1.0);
}
#endif
