Shader "Test/GIMetaAlbedo" {
SubShader {
 Pass {
  Tags { "LightMode" = "META" }
  ZTest Always
  ZWrite Off
  Cull Off
  Program "vp" {
   SubProgram "gles" {
    GpuProgramIndex 0
   }
   SubProgram "gles3" {
    GpuProgramIndex 0
   }
  }
  Program "fp" {
   SubProgram "gles" {
    GpuProgramIndex 1
   }
   SubProgram "gles3" {
    GpuProgramIndex 1
   }
  }
 }
}
Fallback Off
}
