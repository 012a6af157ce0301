#pragma once
// The tween tests' frames and recorded natives.
//
// Frames: each C# test runs on real player-loop frames with a clock the test
// drives (TavixEngine.Tests.TweenHost.Step(frames, seconds): the clock moves
// by seconds before each frame; the fixed step follows the time manager's).
//
// Rigidbodies are real bodies in a fresh 3D scene that the physics hooks
// step with the fixed steps. Natives whose code is not in the engine yet
// record their calls as text lines, taken by TweenHost.TakeCalls:
// AudioSource.PlayOneShot, Light and GUITexture colours and
// the GUI texture's texture, a renderer's materials (those in
// TweenHost.materials) and their SetColor with the property's name
// (Shader.PropertyToID). The colour fakes answer their getters with what
// they were last given (unset: white for lights and materials, half grey at
// half alpha for GUI textures); TweenHost.GUITextureOf answers the texture
// a GUI texture was given. Clips made by TweenHost.NewClip(seconds) are
// engine clips whose length the host answers; TweenHost.PlaysOnAwake reads
// a source's flag; TweenHost.SetScreen(width, height) puts in a screen of
// that size for the test.
//
// Main thread.

// Internal calls of the host and the recording natives; once, after the
// runtime starts.
void RegisterTweenHost();

// Around each C# test: the frame managers, two warm-up frames and an empty
// record; then the objects the test made, the managers and the record go.
void SetUpTweenFrames();
void TearDownTweenFrames();
