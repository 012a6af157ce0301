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
 Pass {
  Tags { "LightMode"="Deferred" }
  ZWrite On
  ZTest LEqual
  Cull Back
  Program "vp" {
   SubProgram "gles3" {
    GpuProgramIndex 2
   }
   SubProgram "gles3" {
    Keywords { "TAVIX_HDR_ON" }
    GpuProgramIndex 4
   }
  }
  Program "fp" {
   SubProgram "gles3" {
    GpuProgramIndex 3
   }
   SubProgram "gles3" {
    Keywords { "TAVIX_HDR_ON" }
    GpuProgramIndex 5
   }
  }
 }
}
Fallback Off
}
