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
uniform sampler2D _MainTex;
uniform highp vec4 _Decode_HDR;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    vec4 c = texture2D(_MainTex, xlv_TEXCOORD0);
    if (_Decode_HDR.x > 0.0)
        c.rgb *= c.a * _Decode_HDR.x;
    gl_FragColor = vec4(c.rgb, 1.0);
}
#endif
