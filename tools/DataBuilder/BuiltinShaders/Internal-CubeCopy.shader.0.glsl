#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec3 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // The face's corner direction: the cube is read along it.
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
}
#endif

#ifdef FRAGMENT
precision mediump float;
uniform samplerCube _MainTex;
varying highp vec3 xlv_TEXCOORD0;
void main()
{
    // Drawn into mip i of a cube of the source's size, the automatic level
    // of detail reads the source's mip i.
    gl_FragColor = textureCube(_MainTex, xlv_TEXCOORD0);
}
#endif
