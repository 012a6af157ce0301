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
    // Pass 2 draws the +X face.
    gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0);
}
#endif
