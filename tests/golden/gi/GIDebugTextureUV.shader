Shader "Hidden/GIDebug/TextureUV" {
Properties {
 _MainTex ("Texture", any) = "" { }
 _Decode_HDR ("Decode", Vector) = (-1, 1, 0, 0)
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
