Shader "Test/ProbeMirror" {
SubShader {
 Pass {
  Tags { "LightMode"="ForwardBase" }
  ZWrite On
  ZTest LEqual
  Cull Back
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
