Shader "Unlit/Color" {
Properties {
 _Color ("Color", Color) = (1, 1, 1, 1)
}
SubShader {
 Pass {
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
