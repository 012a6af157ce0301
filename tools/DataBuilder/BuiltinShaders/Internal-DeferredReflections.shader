Shader "Hidden/Internal-DeferredReflections" {
Properties {
 _SrcBlend ("", Float) = 1
 _DstBlend ("", Float) = 0
}
SubShader {
 Pass {
  ZWrite Off
  Blend [_SrcBlend] [_DstBlend]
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
  ZTest Always
  ZWrite Off
  Cull Off
  Blend [_SrcBlend] [_DstBlend]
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
