#pragma once
// Native helpers the C# tests call as internal calls of their own classes
// (TavixEngine.Tests.TestObjects): making engine objects that the managed
// API cannot make yet, and looking at them from the engine's side.

// Registers them; after the runtime starts.
void RegisterTestInternalCalls();
// The script-field tests' reader (ScriptFieldTestCalls.cpp).
void RegisterScriptFieldTestCalls();
// Their writer, swapped reader and remapper (ScriptFieldTransferTestCalls.cpp).
void RegisterScriptFieldTransferTestCalls();
// The log recorder of TavixEngine.Tests.TestLog (LogTestCalls.cpp).
void RegisterLogTestCalls();
// The script-field layout tests' generator and versioned reader
// (ScriptFieldLayoutTestCalls.cpp).
void RegisterScriptFieldLayoutTestCalls();
// The scene tests' build, scenes and recording loader (SceneTestCalls.cpp).
void RegisterSceneTestCalls();
// The text tests' font and notification (TextTestCalls.cpp).
void RegisterTextTestCalls();
// The input tests' manager, touches and real Input natives (InputTestCalls.cpp).
void RegisterInputTestCalls();
// The periphery tests' bundle, keyboard, culling groups, downloads and
// notifications (PeripheryTestCalls.cpp).
void RegisterPeripheryTestCalls();
// The particle tests' view of a system (ParticleTestCalls.cpp).
void RegisterParticleTestCalls();
// The 2D physics tests' stepping and settings (Physics2DTestCalls.cpp).
void RegisterPhysics2DTestCalls();
void RegisterPhysics3DTestCalls();
// The 2D world as the 2D tests want it (no gravity, default settings; the
// time manager and 2D manager made when the host has none).
void BeginPhysics2DTest();
// The recording stand-ins of the drawing classes' natives (DrawingFakes.cpp).
void RegisterDrawingFakes();
// TavixEngine.Tests.GUIEventFixtures (GUIEventTestCalls.cpp).
void RegisterGUIEventTestCalls();
// TavixEngine.Tests.GUIPassCalls (GUIPassTestCalls.cpp).
void RegisterGUIPassTestCalls();
// TavixEngine.Tests.GUIHost, the C# GUI tests' module and frames (GUIHostTestCalls.cpp).
void RegisterGUIHostTestCalls();
// A GUISkin of the test's own as the GUI's default skin (the host has no
// built-in resources), and its end (destroyed, forgotten).
void BeginGUITestDefaultSkin();
void EndGUITestDefaultSkin();
// The rendering binding tests' helpers and real natives (RenderingTestCalls.cpp).
void RegisterRenderingTestCalls();
// The stand-ins of the rect transform, canvas and texture natives (UIFakes.cpp).
void RegisterUIFakes();
// The switchable recorders of the 3D physics natives (PhysicsFakes.cpp).
void RegisterPhysicsFakes();
// The audio tests' recorders, clip and by-name calls (AudioTestCalls.cpp).
void RegisterAudioTestCalls();
// The animation tests' Animator stand-ins, curve probes and clip edits (AnimationTestCalls.cpp).
void RegisterAnimationTestCalls();
