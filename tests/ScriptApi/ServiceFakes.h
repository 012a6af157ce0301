#pragma once
// Recording stand-ins for the natives of the application services, scenes,
// resources, asset bundles, asynchronous operations and culling groups that
// the engine does not implement yet: registered over the generated stubs
// under the same internal-call names, they write each call into a log the C#
// tests read (TavixEngine.Tests.ServiceFakes), and answer from a small table
// of scenes the tests set up.

// Registers them, and the C# side's helpers; after the runtime starts.
void RegisterServiceFakes();
