#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
varying lowp vec4 xlv_COLOR;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor * _Color;
}
#endif

#ifdef FRAGMENT
precision mediump float;
varying lowp vec4 xlv_COLOR;
void main()
{
    gl_FragColor = xlv_COLOR;
}
#endif
