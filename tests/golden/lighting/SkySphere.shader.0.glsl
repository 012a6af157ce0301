#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec3 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // The sphere's point is its own direction into the cube.
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
}
#endif

#ifdef FRAGMENT
precision mediump float;
uniform samplerCube _Tex;
varying highp vec3 xlv_TEXCOORD0;
void main()
{
    gl_FragColor = textureCube(_Tex, xlv_TEXCOORD0);
}
#endif
