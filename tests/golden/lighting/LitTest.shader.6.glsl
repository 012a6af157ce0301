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
precision highp sampler2DShadow;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform mat4 _LightMatrix0;
uniform highp mat4 _World2Shadow;
uniform vec4 _LightShadowData;
uniform sampler2DShadow _ShadowMapTexture;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
out vec4 fragColor;
void main()
{
    vec3 n = normalize(xlv_NORMAL);
    vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_WORLD * _WorldSpaceLightPos0.w;
    vec3 lightCoord = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;
    float d = dot(lightCoord, lightCoord);
    float attenuation = _WorldSpaceLightPos0.w == 0.0 ? 1.0 : (d < 1.0 ? 1.0 / (1.0 + 25.0 * d) : 0.0);
    float diffuse = max(0.0, dot(n, normalize(toLight)));
    vec4 coord = _World2Shadow * vec4(xlv_WORLD, 1.0);
    float shadow = mix(_LightShadowData.x, 1.0, textureProj(_ShadowMapTexture, coord));
    fragColor = vec4(_Color.rgb * _LightColor0.rgb * diffuse * attenuation * shadow, 1.0);
}
#endif
