#pragma once
// The tween library's tests draw paths through a recording stand-in for the
// gizmo natives: every line with the colour set at the time. The C# side is
// TavixEngine.Tests.GizmoRecord (managed/Support/GizmoRecord.cs).

// Registers the stand-ins over the engine's gizmo natives, and the C# side's
// readers; after the runtime starts, before a gizmo call is first made.
void RegisterGizmoRecorder();

// Forgets the recorded lines and resets the colour (each test's set-up).
void ClearGizmoRecord();
