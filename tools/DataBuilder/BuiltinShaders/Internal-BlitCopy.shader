Shader "Hidden/BlitCopy" {
Properties {
 _MainTex ("Texture", any) = "" { }
}
SubShader {
 Pass {
  ZTest Always
  ZWrite Off
  Cull Off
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
    Bind "texcoord" ATTR1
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
    SetTexture 0 [_MainTex] 2D 0
   }
  }
 }
}
Fallback Off
}
