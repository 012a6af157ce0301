#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform vec3 _WorldSpaceCameraPos;
uniform samplerCube tavix_SpecCube0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main()
{
    // A perfect mirror: the probe's cube read along the reflected view ray.
    vec3 n = normalize(xlv_NORMAL);
    vec3 view = normalize(xlv_WORLD - _WorldSpaceCameraPos);
    gl_FragColor = vec4(textureCube(tavix_SpecCube0, reflect(view, n)).rgb, 1.0);
}
#endif
