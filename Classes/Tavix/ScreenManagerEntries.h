#pragma once
// The engine's screen-manager entries every host screen manager fills the
// same way: creation and release at start-up and clean-up (through the
// platform factory given), the cursor reset at quit, and the player loop's
// pending-resolution step, screen size and mouse-in-window notice, all on
// whichever manager the factory made. Uninstalling empties them again.
//
// Main thread only.

class ScreenManager;

void InstallScreenManagerEntries(ScreenManager* (*factory)());
void UninstallScreenManagerEntries();
