Shader "Hidden/Internal-PrePassCollectShadows" {
Properties {
 _ShadowMapTexture ("", any) = "" {}
}
SubShader {
 Pass {
  ZWrite Off
  ZTest Always
  Cull Off
  Program "vp" {
   SubProgram "gles" {
    GpuProgramIndex 2
   }
   SubProgram "gles3" {
    GpuProgramIndex 0
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_SPLIT_SPHERES" }
    GpuProgramIndex 4
   }
  }
  Program "fp" {
   SubProgram "gles" {
    GpuProgramIndex 3
   }
   SubProgram "gles3" {
    GpuProgramIndex 1
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_SPLIT_SPHERES" }
    GpuProgramIndex 5
   }
  }
 }
}
SubShader {
 Tags { "ShadowmapFilter"="PCF_5x5" }
 Pass {
  ZWrite Off
  ZTest Always
  Cull Off
  Program "vp" {
   SubProgram "gles" {
    GpuProgramIndex 2
   }
   SubProgram "gles3" {
    GpuProgramIndex 0
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_SPLIT_SPHERES" }
    GpuProgramIndex 4
   }
  }
  Program "fp" {
   SubProgram "gles" {
    GpuProgramIndex 3
   }
   SubProgram "gles3" {
    GpuProgramIndex 1
   }
   SubProgram "gles3" {
    Keywords { "SHADOWS_SPLIT_SPHERES" }
    GpuProgramIndex 5
   }
  }
 }
}
Fallback Off
}
