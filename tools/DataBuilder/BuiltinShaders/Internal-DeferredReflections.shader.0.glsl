#version 300 es
// One reflection probe over the G-buffer, drawn as its box volume or as a
// full-screen quad ("_LightAsQuad" 1: the vertex normal carries the
// camera-space point on the far side of the view ray). The probe's cube is
// read along the reflected view ray (box-projected when the probe asks for
// it), decoded, tinted by the surface's specular colour (G-buffer 1) and
// written with its weight in alpha: 1 inside the probe's box, falling to 0
// over its blend distance outside it. Later probes blend over earlier ones
// with that weight; the default reflection (an infinite box) lies under all.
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
uniform sampler2D _CameraGBufferTexture1;
uniform sampler2D _CameraGBufferTexture2;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp samplerCube tavix_SpecCube0;
uniform highp vec4 tavix_SpecCube0_HDR;
uniform highp vec4 tavix_SpecCube0_BoxMin;
uniform highp vec4 tavix_SpecCube0_BoxMax;
uniform highp vec4 tavix_SpecCube0_ProbePosition;
uniform highp vec4 tavix_SpecCube1_ProbePosition;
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
    vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    vec4 specular = texture(_CameraGBufferTexture1, uv);
    vec3 direction = reflect(normalize(world - _WorldSpaceCameraPos), normal);
    if (tavix_SpecCube0_ProbePosition.w > 0.0)
    {
        // Where the ray leaves the box, seen from the probe's position.
        vec3 wall = mix(tavix_SpecCube0_BoxMin.xyz, tavix_SpecCube0_BoxMax.xyz, step(vec3(0.0), direction));
        vec3 t = (wall - world) / direction;
        float leave = min(min(t.x, t.y), t.z);
        direction = world + direction * leave - tavix_SpecCube0_ProbePosition.xyz;
    }
    vec4 probe = texture(tavix_SpecCube0, direction);
    // HDR decode: x scales, y (when not tiny) raises the alpha that
    // carries the range.
    float range = tavix_SpecCube0_HDR.y > 0.5 ? pow(probe.a, tavix_SpecCube0_HDR.y) : 1.0;
    vec3 reflected = probe.rgb * (tavix_SpecCube0_HDR.x * range) * specular.rgb;
    vec3 outside = max(max(tavix_SpecCube0_BoxMin.xyz - world, world - tavix_SpecCube0_BoxMax.xyz), vec3(0.0));
    float weight = clamp(1.0 - max(max(outside.x, outside.y), outside.z) / tavix_SpecCube1_ProbePosition.w, 0.0, 1.0);
    tavix_FragColor = vec4(reflected, weight);
}
#endif
