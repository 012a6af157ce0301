#pragma once
// The texture area's classes (Texture, Texture2D, Cubemap, Texture3D,
// RenderTexture, Sprite) and what it fills at start-up: the texture-ID map
// with the class's initialisation, the shader layer's texture services, and
// the settings' texture quality hooks (anisotropic mode, master texture
// limit).

void RegisterTexturesClasses();
// Fills the shader texture services and the settings hooks (entries
// already filled are kept); the class initialisation calls it.
void InstallTextureServices();
