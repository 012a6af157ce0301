#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main()
{
    // Halo vertices are in view space; the view matrix is the identity.
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif

#ifdef FRAGMENT
precision mediump float;
// The render settings' halo falloff, set in the global properties (its alpha
// fades the disc towards the rim).
uniform sampler2D _HaloFalloff;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main()
{
    // Added to what lies behind: the colour carries the fade near the camera.
    gl_FragColor = texture2D(_HaloFalloff, xlv_TEXCOORD0).a * xlv_COLOR;
}
#endif
