#pragma once
// The classes whose code this area holds (Shader, ScriptMapper), handed to
// the class-registration table, and the shader services the engine's
// start-up installs. Called by the build's class list
// (Runtime/Player/ClassList/ClassList.h), once, before RegisterAllClasses.

void RegisterShadersClasses();

// Start-up services (the player's engine seams install them):
// loads the error shader (which makes the default shader) ...
void LoadDefaultErrorShader();
// ... and releases it with the default shader, the remembered built-in
// shaders and the queues (graphics shutdown).
void ReleaseDefaultErrorShader();

// Fills the shader entries of the device's program services and of the
// variant warm-up (entries already set are kept).
void InstallShaderServices();
// The variant warm-up's shader functions (ShaderVariantCollection.h), kept
// when a host or test filled them first.
void InstallShaderWarmUpFunctions();
