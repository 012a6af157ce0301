Shader "Test/Lit" {
Properties {
 _Color ("Color", Color) = (1,1,1,1)
}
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
   SubProgram "gles3" {
    Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
    GpuProgramIndex 4
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_SCREEN" }
    GpuProgramIndex 10
   }
  }
  Program "fp" {
   SubProgram "gles" {
    GpuProgramIndex 1
   }
   SubProgram "gles3" {
    GpuProgramIndex 1
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
    GpuProgramIndex 5
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_SCREEN" }
    GpuProgramIndex 11
   }
  }
 }
 Pass {
  Tags { "LightMode"="ForwardAdd" }
  ZWrite Off
  ZTest LEqual
  Cull Back
  Blend One One
  Program "vp" {
   SubProgram "gles" {
    GpuProgramIndex 2
   }
   SubProgram "gles3" {
    GpuProgramIndex 2
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
    GpuProgramIndex 6
   }
  }
  Program "fp" {
   SubProgram "gles" {
    GpuProgramIndex 3
   }
   SubProgram "gles3" {
    GpuProgramIndex 3
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
    GpuProgramIndex 7
   }
  }
 }
 Pass {
  Tags { "LightMode"="ShadowCaster" }
  ZWrite On
  ZTest LEqual
  Cull Back
  Program "vp" {
   SubProgram "gles" {
    GpuProgramIndex 8
   }
   SubProgram "gles3" {
    GpuProgramIndex 8
   }
  }
  Program "fp" {
   SubProgram "gles" {
    GpuProgramIndex 9
   }
   SubProgram "gles3" {
    GpuProgramIndex 9
   }
  }
 }
}
Fallback Off
}
