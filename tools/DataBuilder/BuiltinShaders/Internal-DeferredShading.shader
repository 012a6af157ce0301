Shader "Hidden/Internal-DeferredShading" {
Properties {
 _LightTexture0 ("", any) = "" { }
 _LightTextureB0 ("", 2D) = "" { }
 _ShadowMapTexture ("", any) = "" { }
 _SrcBlend ("", Float) = 1
 _DstBlend ("", Float) = 1
}
SubShader {
 Pass {
  ZWrite Off
  Blend [_SrcBlend] [_DstBlend]
  Program "vp" {
   SubProgram "gles3" {
    GpuProgramIndex 0
   }
  }
  Program "fp" {
   SubProgram "gles3" {
    GpuProgramIndex 1
   }
  }
 }
 Pass {
  ZTest Always
  ZWrite Off
  Cull Off
  Stencil {
   Ref [_StencilNonBackground]
   ReadMask [_StencilNonBackground]
   Comp Equal
   Pass Keep
  }
  Program "vp" {
   SubProgram "gles3" {
    GpuProgramIndex 2
   }
  }
  Program "fp" {
   SubProgram "gles3" {
    GpuProgramIndex 3
   }
  }
 }
}
Fallback Off
}
