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
uniform samplerCube _TexA;
uniform samplerCube _TexB;
uniform mediump float _value;
varying highp vec3 xlv_TEXCOORD0;
void main()
{
    // Drawn into mip i of a cube of the sources' size, the automatic level
    // of detail is i: each level blends the sources' same level.
    gl_FragColor = mix(textureCube(_TexA, xlv_TEXCOORD0), textureCube(_TexB, xlv_TEXCOORD0), _value);
}
#endif
