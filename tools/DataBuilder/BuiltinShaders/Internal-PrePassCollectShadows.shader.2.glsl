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
void main()
{
    // No shadow samplers on OpenGL ES 2.0: nothing is shadowed.
    gl_FragColor = vec4(1.0);
}
#endif
