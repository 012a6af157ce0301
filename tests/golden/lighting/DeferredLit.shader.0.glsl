#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 xlv_NORMAL;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
varying highp vec3 xlv_NORMAL;
void main()
{
    vec3 n = normalize(xlv_NORMAL);
    vec4 n1 = vec4(n, 1.0);
    vec3 ambient = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    gl_FragColor = vec4(_Color.rgb * (ambient + _LightColor0.rgb * diffuse), 1.0);
}
#endif
