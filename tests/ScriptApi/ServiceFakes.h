#pragma once
// Recording stand-ins for the natives of resources and asset bundles that
// the engine does not implement yet, and for the scene natives whose real
// forms need a player that loads scenes (those are tested as functions in
// SceneBindingTests.cpp): registered over the registered functions under the
// same internal-call names, they write each call into a
// log the C# tests read (TavixEngine.Tests.ServiceFakes), and answer from a
// small table of scenes the tests set up. The operation holders the fake
// scene load makes carry made-up addresses, so InternalDestroy is faked too.

// Registers them, and the C# side's helpers; after the runtime starts.
void RegisterServiceFakes();
