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
  }
  Program "fp" {
   SubProgram "gles3" {
    GpuProgramIndex 1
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
