#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif

#ifdef FRAGMENT
precision mediump float;
uniform highp sampler2D _MainTex;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    // The depth as grey: 1 (white) where nothing was drawn.
    gl_FragColor = vec4(texture2D(_MainTex, xlv_TEXCOORD0).rrr, 1.0);
}
#endif
