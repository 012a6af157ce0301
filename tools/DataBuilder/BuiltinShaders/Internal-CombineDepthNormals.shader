Shader "Hidden/Internal-CombineDepthNormals" {
SubShader {
 Pass {
  ZTest Always
  ZWrite Off
  Cull Off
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
}
Fallback Off
}
