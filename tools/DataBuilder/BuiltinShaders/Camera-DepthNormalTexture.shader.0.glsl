#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp vec4 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // The view-space normal, and the distance along the view axis as a
    // share of the far plane.
    xlv_TEXCOORD0.xyz = mat3(glstate_matrix_modelview0) * _glesNormal;
    xlv_TEXCOORD0.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif

#ifdef FRAGMENT
precision mediump float;
varying highp vec4 xlv_TEXCOORD0;
void main()
{
    // Normal x, y in red and green (0.5: facing the camera); depth in blue
    // and alpha as high and low parts, below the clear's (1, 1), which
    // stands for the far plane.
    highp vec3 n = normalize(xlv_TEXCOORD0.xyz);
    highp float depth = clamp(xlv_TEXCOORD0.w, 0.0, 0.9999);
    highp vec2 encoded = vec2(1.0, 255.0) * depth;
    encoded.y = fract(encoded.y);
    encoded.x -= encoded.y / 255.0;
    gl_FragColor = vec4(n.xy * 0.5 + 0.5, encoded);
}
#endif
