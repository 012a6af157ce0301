#pragma once
// The host's services to the media stand-ins (Runtime/Platform/AVFoundation):
// the run loop's clock (so headless runs follow the fake clock), the main
// thread's queue for the asset probes' completions, and the default
// notification centre for their notifications. Installed with the host's
// graphics; tests install it themselves.

void InstallHostMedia();
