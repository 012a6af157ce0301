Shader "Hidden/InternalClear" {
Properties {
 _Stencil ("Stencil value", Float) = 0
}
SubShader {
 Pass {
  ColorMask 0
  ZWrite Off
  ZTest Always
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
    Bind "color" ATTR1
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
 Pass {
  ColorMask RGBA
  ZWrite Off
  ZTest Always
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
    Bind "color" ATTR1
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
 Pass {
  ColorMask 0
  ZWrite On
  ZTest Always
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
    Bind "color" ATTR1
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
 Pass {
  ColorMask RGBA
  ZWrite On
  ZTest Always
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
    Bind "color" ATTR1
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
 Pass {
  ColorMask 0
  ZWrite Off
  ZTest Always
  Cull Off
  Stencil {
   Ref [_Stencil]
   ReadMask 255
   WriteMask 255
   Comp Always
   Pass Replace
  }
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
    Bind "color" ATTR1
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
 Pass {
  ColorMask RGBA
  ZWrite Off
  ZTest Always
  Cull Off
  Stencil {
   Ref [_Stencil]
   ReadMask 255
   WriteMask 255
   Comp Always
   Pass Replace
  }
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
    Bind "color" ATTR1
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
 Pass {
  ColorMask 0
  ZWrite On
  ZTest Always
  Cull Off
  Stencil {
   Ref [_Stencil]
   ReadMask 255
   WriteMask 255
   Comp Always
   Pass Replace
  }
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
    Bind "color" ATTR1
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
 Pass {
  ColorMask RGBA
  ZWrite On
  ZTest Always
  Cull Off
  Stencil {
   Ref [_Stencil]
   ReadMask 255
   WriteMask 255
   Comp Always
   Pass Replace
  }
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
    Bind "color" ATTR1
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
