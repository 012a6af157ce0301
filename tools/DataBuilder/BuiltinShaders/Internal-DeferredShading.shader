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
   SubProgram "gles3" {
    Keywords { "SPOT" }
    GpuProgramIndex 4
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_DEPTH" }
    GpuProgramIndex 6
   }
   SubProgram "gles3" {
    Keywords { "SPOT" "SHADOWS_DEPTH" }
    GpuProgramIndex 8
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_SCREEN" }
    GpuProgramIndex 10
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_CUBE" }
    GpuProgramIndex 12
   }
   SubProgram "gles3" {
    Keywords { "POINT_COOKIE" }
    GpuProgramIndex 14
   }
   SubProgram "gles3" {
    Keywords { "POINT_COOKIE" "SHADOWS_CUBE" }
    GpuProgramIndex 16
   }
   SubProgram "gles3" {
    Keywords { "DIRECTIONAL_COOKIE" }
    GpuProgramIndex 18
   }
   SubProgram "gles3" {
    Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" }
    GpuProgramIndex 20
   }
   SubProgram "gles3" {
    Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_DEPTH" }
    GpuProgramIndex 22
   }
  }
  Program "fp" {
   SubProgram "gles3" {
    GpuProgramIndex 1
   }
   SubProgram "gles3" {
    Keywords { "SPOT" }
    GpuProgramIndex 5
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_DEPTH" }
    GpuProgramIndex 7
   }
   SubProgram "gles3" {
    Keywords { "SPOT" "SHADOWS_DEPTH" }
    GpuProgramIndex 9
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_SCREEN" }
    GpuProgramIndex 11
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_CUBE" }
    GpuProgramIndex 13
   }
   SubProgram "gles3" {
    Keywords { "POINT_COOKIE" }
    GpuProgramIndex 15
   }
   SubProgram "gles3" {
    Keywords { "POINT_COOKIE" "SHADOWS_CUBE" }
    GpuProgramIndex 17
   }
   SubProgram "gles3" {
    Keywords { "DIRECTIONAL_COOKIE" }
    GpuProgramIndex 19
   }
   SubProgram "gles3" {
    Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" }
    GpuProgramIndex 21
   }
   SubProgram "gles3" {
    Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_DEPTH" }
    GpuProgramIndex 23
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
