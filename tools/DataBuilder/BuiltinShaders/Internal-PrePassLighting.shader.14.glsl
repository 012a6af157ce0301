#version 300 es
// SPOT SHADOWS_DEPTH: pass 1 with the spot cone, cookie and shadow map; the light buffer as in variant 2.
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main()
{
    vec4 position = glstate_matrix_mvp * _glesVertex;
    gl_Position = position;
    vec4 screen = position * 0.5;
    screen.xy = vec2(screen.x, screen.y * _ProjectionParams.x) + screen.w;
    screen.zw = position.zw;
    xlv_SCREEN = screen;
    vec3 ray = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(-1.0, -1.0, 1.0);
    xlv_RAY = mix(ray, _glesNormal, _LightAsQuad);
}
#endif

#ifdef FRAGMENT
precision highp float;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp float _LightAsQuad;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
layout(location = 0) out vec4 tavix_FragColor;
void main()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w;
    float depth = texture(_CameraDepthTexture, uv).x;
    float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    vec3 ray = xlv_RAY * (_ProjectionParams.z / xlv_RAY.z);
    vec3 world = (_CameraToWorld * vec4(ray * linear01, 1.0)).xyz;
    vec3 normal = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    vec3 toLight;
    float attenuation = 1.0;
    if (_LightPos.w > 0.0)
    {
        vec3 offset = _LightPos.xyz - world;
        float d2 = dot(offset, offset) * _LightPos.w;
        attenuation = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;
        toLight = normalize(offset);
    }
    else
    {
        toLight = -_LightDir.xyz;
    }
    // The cone: the cookie (or the spot cookie) over the light's projection,
    // nothing behind the light or beyond the cone's circle.
    vec4 cookieCoord = _LightMatrix0 * vec4(world, 1.0);
    vec2 cookieUV = cookieCoord.xy / cookieCoord.w;
    float inCone = cookieCoord.w < 0.0 && length(cookieUV - 0.5) <= 0.5 ? 1.0 : 0.0;
    attenuation *= inCone * texture(_LightTexture0, cookieUV).w;
    // The shadow map compared at the point (1 lit, _LightShadowData.x in
    // full shadow).
    attenuation *= mix(_LightShadowData.x, 1.0, textureProj(_ShadowMapTexture, _World2Shadow * vec4(world, 1.0)));
    vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    tavix_FragColor = vec4(light, 1.0);
}
#endif
