#version 300 es
// The pre-pass final of the deferred test surface: the colour times the
// ambient and the light buffer's light (decoded from exp2(-light) without
// HDR).
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out highp vec3 xlv_NORMAL;
out highp vec4 xlv_SCREEN;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_SCREEN = gl_Position;
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform vec4 _Color;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform sampler2D _LightBuffer;
in highp vec3 xlv_NORMAL;
in highp vec4 xlv_SCREEN;
layout(location = 0) out vec4 tavix_FragColor;
void main()
{
    vec3 n = normalize(xlv_NORMAL);
    vec4 n1 = vec4(n, 1.0);
    vec3 ambient = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    vec3 light = -log2(max(texture(_LightBuffer, uv).rgb, vec3(1.0 / 1024.0)));
    tavix_FragColor = vec4(_Color.rgb * (ambient + light), 1.0);
}
#endif
