Shader "Hidden/InternalErrorShader" {
SubShader {
 Pass {
  Program "vp" {
   SubProgram "gles" {
    GpuProgramIndex 0
   }
   SubProgram "gles3" {
    GpuProgramIndex 0
   }
   SubProgram "metal" {
    GpuProgramIndex 2
    Bind "vertex" ATTR0
    ConstBuffer "Uniforms" 64
    Matrix 0 [glstate_matrix_mvp]
    BindCB "Uniforms" 0
   }
  }
  Program "fp" {
   SubProgram "gles" {
    GpuProgramIndex 1
   }
   SubProgram "gles3" {
    GpuProgramIndex 1
   }
   SubProgram "metal" {
    GpuProgramIndex 3
   }
  }
 }
}
Fallback Off
}
