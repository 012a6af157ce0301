Shader "Hidden/Internal-Colored" {
Properties {
 _Color ("Color", Color) = (1,1,1,1)
 _SrcBlend ("SrcBlend", Float) = 5
 _DstBlend ("DstBlend", Float) = 10
 _ZWrite ("ZWrite", Float) = 1
 _ZTest ("ZTest", Float) = 4
 _Cull ("Cull", Float) = 2
}
SubShader {
 Pass {
  Blend [_SrcBlend] [_DstBlend]
  ZWrite [_ZWrite]
  ZTest [_ZTest]
  Cull [_Cull]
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
