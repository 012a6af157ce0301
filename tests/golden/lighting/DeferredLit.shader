Shader "Test/DeferredLit" {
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
    Keywords { "SHADOWS_SCREEN" }
    GpuProgramIndex 14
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
    Keywords { "SHADOWS_SCREEN" }
    GpuProgramIndex 15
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
  }
  Program "fp" {
   SubProgram "gles" {
    GpuProgramIndex 3
   }
   SubProgram "gles3" {
    GpuProgramIndex 3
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
    GpuProgramIndex 4
   }
   SubProgram "gles3" {
    Keywords { "TAVIX_HDR_ON" }
    GpuProgramIndex 6
   }
  }
  Program "fp" {
   SubProgram "gles3" {
    GpuProgramIndex 5
   }
   SubProgram "gles3" {
    Keywords { "TAVIX_HDR_ON" }
    GpuProgramIndex 7
   }
  }
 }

 Pass {
  Tags { "LightMode"="PrePassBase" }
  ZWrite On
  ZTest LEqual
  Cull Back
  Program "vp" {
   SubProgram "gles3" {
    GpuProgramIndex 8
   }
  }
  Program "fp" {
   SubProgram "gles3" {
    GpuProgramIndex 9
   }
  }
 }
 Pass {
  Tags { "LightMode"="PrePassFinal" }
  ZWrite Off
  ZTest LEqual
  Cull Back
  Program "vp" {
   SubProgram "gles3" {
    GpuProgramIndex 10
   }
   SubProgram "gles3" {
    Keywords { "TAVIX_HDR_ON" }
    GpuProgramIndex 12
   }
  }
  Program "fp" {
   SubProgram "gles3" {
    GpuProgramIndex 11
   }
   SubProgram "gles3" {
    Keywords { "TAVIX_HDR_ON" }
    GpuProgramIndex 13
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
    GpuProgramIndex 16
   }
   SubProgram "gles3" {
    GpuProgramIndex 16
   }
  }
  Program "fp" {
   SubProgram "gles" {
    GpuProgramIndex 17
   }
   SubProgram "gles3" {
    GpuProgramIndex 17
   }
  }
 }
}
Fallback Off
}
