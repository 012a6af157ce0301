#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec3 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // The face's corner direction: the cube is read along it.
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
}
#endif

#ifdef FRAGMENT
precision mediump float;
uniform samplerCube _MainTex;
uniform highp float _Texel;
uniform highp float _Scale;
uniform highp float _Radius;
varying highp vec3 xlv_TEXCOORD0;
void main()
{
    // A tent of (2r + 1)^2 taps in the plane across the direction, one
    // level above the one drawn (bias -1 against the automatic level).
    highp vec3 dir = normalize(xlv_TEXCOORD0);
    highp vec3 up = abs(dir.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    highp vec3 tangent = normalize(cross(up, dir));
    highp vec3 bitangent = cross(dir, tangent);
    highp float step = 2.0 * _Texel * _Scale;
    highp vec4 sum = vec4(0.0);
    highp float weights = 0.0;
    for (int y = -3; y <= 3; ++y)
    {
        for (int x = -3; x <= 3; ++x)
        {
            highp float w = max(0.0, _Radius + 1.0 - abs(float(x))) * max(0.0, _Radius + 1.0 - abs(float(y)));
            highp vec3 tap = dir + (float(x) * tangent + float(y) * bitangent) * step;
            sum += w * textureCube(_MainTex, tap, -1.0);
            weights += w;
        }
    }
    gl_FragColor = sum / max(weights, 1e-4);
}
#endif
