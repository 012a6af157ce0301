Shader "GUI/Text Shader" {
Properties {
 _MainTex ("Font Texture", 2D) = "white" { }
 _Color ("Text Color", Color) = (1,1,1,1)
}
SubShader {
 Tags { "QUEUE"="Transparent" "IGNOREPROJECTOR"="true" "RenderType"="Transparent" }
 Pass {
  Tags { "QUEUE"="Transparent" "IGNOREPROJECTOR"="true" "RenderType"="Transparent" }
  ZTest Always
  ZWrite Off
  Cull Off
  Blend SrcAlpha OneMinusSrcAlpha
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
    Bind "texcoord" ATTR2
    ConstBuffer "Uniforms" 80
    Matrix 0 [glstate_matrix_mvp]
    Vector 64 [_Color]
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
