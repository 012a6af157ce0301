#version 300 es
#ifdef VERTEX
in vec4 in_POSITION0;
in vec3 in_NORMAL0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    xlv_NORMAL = (_Object2World * vec4(in_NORMAL0, 0.0)).xyz;
    xlv_WORLD = (_Object2World * in_POSITION0).xyz;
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
uniform highp vec4 _ScreenParams;
uniform sampler2D _ShadowMapTexture;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
out vec4 fragColor;
void main()
{
    vec3 n = normalize(xlv_NORMAL);
    vec4 n1 = vec4(n, 1.0);
    vec3 ambient = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    // The collected shadow at this pixel.
    float shadow = texture(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
    fragColor = vec4(_Color.rgb * (ambient + _LightColor0.rgb * diffuse * shadow), 1.0);
}
#endif
