Shader "UI/Default" {
Properties {
 [PerRendererData] _MainTex ("Sprite Texture", 2D) = "white" { }
 _Stencil ("Stencil Reference", Float) = 0
 _StencilComp ("Stencil Comparison", Float) = 8
 _StencilOp ("Stencil Operation", Float) = 0
 _StencilReadMask ("Stencil Read Mask", Float) = 255
 _StencilWriteMask ("Stencil Write Mask", Float) = 255
 _ColorMask ("Colour Mask", Float) = 15
 _UseAlphaClip ("Alpha Clip", Float) = 0
}
SubShader {
 Tags { "QUEUE"="Transparent" "IGNOREPROJECTOR"="true" "RenderType"="Transparent" "PreviewType"="Plane" "CanUseSpriteAtlas"="true" }
 Pass {
  Tags { "QUEUE"="Transparent" "IGNOREPROJECTOR"="true" "RenderType"="Transparent" "PreviewType"="Plane" "CanUseSpriteAtlas"="true" }
  ZTest [tavix_GUIZTestMode]
  ZWrite Off
  Cull Off
  Stencil {
   Ref [_Stencil]
   ReadMask [_StencilReadMask]
   WriteMask [_StencilWriteMask]
   Comp [_StencilComp]
   Pass [_StencilOp]
  }
  ColorMask [_ColorMask]
  Blend SrcAlpha OneMinusSrcAlpha
  Program "vp" {
   SubProgram "gles" {
    GpuProgramIndex 0
   }
   SubProgram "gles3" {
    GpuProgramIndex 0
   }
   SubProgram "gles" {
    Keywords { "TAVIX_UI_ALPHACLIP" }
    GpuProgramIndex 2
   }
   SubProgram "gles3" {
    Keywords { "TAVIX_UI_ALPHACLIP" }
    GpuProgramIndex 2
   }
  }
  Program "fp" {
   SubProgram "gles" {
    GpuProgramIndex 1
   }
   SubProgram "gles3" {
    GpuProgramIndex 1
   }
   SubProgram "gles" {
    Keywords { "TAVIX_UI_ALPHACLIP" }
    GpuProgramIndex 3
   }
   SubProgram "gles3" {
    Keywords { "TAVIX_UI_ALPHACLIP" }
    GpuProgramIndex 3
   }
  }
 }
}
Fallback Off
}
