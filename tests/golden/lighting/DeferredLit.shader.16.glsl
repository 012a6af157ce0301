#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 _Object2World;
uniform highp mat4 tavix_MatrixVP;
uniform highp vec4 tavix_LightShadowBias;
void main()
{
    // Directional maps (bias y = 1): the caster moves in along its normal by
    // the normal bias and back by the depth bias.
    highp vec4 world = _Object2World * _glesVertex;
    highp vec3 normal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);
    world.xyz -= normal * tavix_LightShadowBias.z;
    gl_Position = tavix_MatrixVP * world;
    gl_Position.z += tavix_LightShadowBias.y > 0.5 ? tavix_LightShadowBias.x * gl_Position.w : 0.0;
}
#endif

#ifdef FRAGMENT
precision highp float;
void main()
{
    gl_FragColor = vec4(0.0);
}
#endif
