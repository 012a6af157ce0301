#version 300 es
// The pre-pass base of the deferred test surface: the world normal in 0..1.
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
in highp vec3 xlv_NORMAL;
in highp vec4 xlv_SCREEN;
layout(location = 0) out vec4 tavix_FragColor;
void main()
{
    tavix_FragColor = vec4(normalize(xlv_NORMAL) * 0.5 + 0.5, 1.0);
}
#endif
