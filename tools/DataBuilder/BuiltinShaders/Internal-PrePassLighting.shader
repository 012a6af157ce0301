Shader "Hidden/Internal-PrePassLighting" {
Properties {
 _LightTexture0 ("", any) = "" { }
 _LightTextureB0 ("", 2D) = "" { }
 _ShadowMapTexture ("", any) = "" { }
}
SubShader {
 Pass {
  ZWrite Off
  Blend DstColor Zero
  Program "vp" {
   SubProgram "gles3" {
    GpuProgramIndex 0
   }
   SubProgram "gles3" {
    Keywords { "SPOT" }
    GpuProgramIndex 4
   }
   SubProgram "gles3" {
    Keywords { "SPOT" "SHADOWS_DEPTH" }
    GpuProgramIndex 6
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_SCREEN" }
    GpuProgramIndex 8
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_CUBE" }
    GpuProgramIndex 10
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
    Keywords { "SPOT" "SHADOWS_DEPTH" }
    GpuProgramIndex 7
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_SCREEN" }
    GpuProgramIndex 9
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_CUBE" }
    GpuProgramIndex 11
   }
  }
 }
 Pass {
  ZWrite Off
  Blend One One
  Program "vp" {
   SubProgram "gles3" {
    GpuProgramIndex 2
   }
   SubProgram "gles3" {
    Keywords { "SPOT" }
    GpuProgramIndex 12
   }
   SubProgram "gles3" {
    Keywords { "SPOT" "SHADOWS_DEPTH" }
    GpuProgramIndex 14
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_SCREEN" }
    GpuProgramIndex 16
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_CUBE" }
    GpuProgramIndex 18
   }
  }
  Program "fp" {
   SubProgram "gles3" {
    GpuProgramIndex 3
   }
   SubProgram "gles3" {
    Keywords { "SPOT" }
    GpuProgramIndex 13
   }
   SubProgram "gles3" {
    Keywords { "SPOT" "SHADOWS_DEPTH" }
    GpuProgramIndex 15
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_SCREEN" }
    GpuProgramIndex 17
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_CUBE" }
    GpuProgramIndex 19
   }
  }
 }
}
Fallback Off
}
