#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
precision mediump float;
uniform lowp vec4 _Color;
void main()
{
    gl_FragColor = _Color;
}
#endif
