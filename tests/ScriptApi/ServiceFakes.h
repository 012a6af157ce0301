#pragma once
// Recording stand-ins for the natives of resources, asset bundles, input and
// the on-screen keyboard that the engine does not implement yet: registered
// over the registered functions under the same internal-call names, they
// write each call into a log the C# tests read (TavixEngine.Tests.ServiceFakes).
// The scene and operation tests run on the real natives (SceneTestCalls.cpp).

// Registers them, and the C# side's helpers; after the runtime starts.
void RegisterServiceFakes();
