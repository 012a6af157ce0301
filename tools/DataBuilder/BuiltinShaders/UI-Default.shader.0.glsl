#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_CANVASPOS;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    // Canvas vertices are in canvas space, where clip rectangles are given.
    xlv_CANVASPOS = _glesVertex.xy;
}
#endif

#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform lowp vec4 _TextureSampleAdd;
uniform highp float _UseClipRect;
uniform highp vec4 _ClipRect;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_CANVASPOS;
void main()
{
    lowp vec4 color = (texture2D(_MainTex, xlv_TEXCOORD0) + _TextureSampleAdd) * xlv_COLOR;
    if (_UseClipRect == 1.0)
    {
        highp vec2 inside = step(_ClipRect.xy, xlv_CANVASPOS) * step(xlv_CANVASPOS, _ClipRect.zw);
        color.a *= inside.x * inside.y;
    }
    gl_FragColor = color;
}
#endif
