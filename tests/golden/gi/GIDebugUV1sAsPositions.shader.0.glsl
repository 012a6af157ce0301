#ifdef VERTEX
attribute vec4 _glesMultiTexCoord2;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 tavix_DynamicLightmapST;
void main()
{
    vec2 uv = _glesMultiTexCoord2.xy * tavix_DynamicLightmapST.xy + tavix_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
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
