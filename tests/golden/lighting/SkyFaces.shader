Shader "Test/SkyFaces" {
SubShader {
 Pass {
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
 Pass {
  ZWrite Off
  Cull Off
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
  ZWrite Off
  Cull Off
  Program "vp" {
   SubProgram "gles" {
    GpuProgramIndex 4
   }
   SubProgram "gles3" {
    GpuProgramIndex 4
   }
  }
  Program "fp" {
   SubProgram "gles" {
    GpuProgramIndex 5
   }
   SubProgram "gles3" {
    GpuProgramIndex 5
   }
  }
 }
 Pass {
  ZWrite Off
  Cull Off
  Program "vp" {
   SubProgram "gles" {
    GpuProgramIndex 6
   }
   SubProgram "gles3" {
    GpuProgramIndex 6
   }
  }
  Program "fp" {
   SubProgram "gles" {
    GpuProgramIndex 7
   }
   SubProgram "gles3" {
    GpuProgramIndex 7
   }
  }
 }
 Pass {
  ZWrite Off
  Cull Off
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
 Pass {
  ZWrite Off
  Cull Off
  Program "vp" {
   SubProgram "gles" {
    GpuProgramIndex 10
   }
   SubProgram "gles3" {
    GpuProgramIndex 10
   }
  }
  Program "fp" {
   SubProgram "gles" {
    GpuProgramIndex 11
   }
   SubProgram "gles3" {
    GpuProgramIndex 11
   }
  }
 }
}
Fallback Off
}
