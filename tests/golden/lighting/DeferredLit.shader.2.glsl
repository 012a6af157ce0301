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
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform mat4 _LightMatrix0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main()
{
    vec3 n = normalize(xlv_NORMAL);
    vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_WORLD * _WorldSpaceLightPos0.w;
    // A local light: its light matrix maps the range to the unit sphere.
    vec3 lightCoord = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;
    float d = dot(lightCoord, lightCoord);
    float attenuation = _WorldSpaceLightPos0.w == 0.0 ? 1.0 : (d < 1.0 ? 1.0 / (1.0 + 25.0 * d) : 0.0);
    float diffuse = max(0.0, dot(n, normalize(toLight)));
    gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * diffuse * attenuation, 1.0);
}
#endif
