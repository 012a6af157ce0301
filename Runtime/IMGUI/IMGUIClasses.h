#pragma once
// The immediate-mode GUI area's entry in the class list: it registers no
// class, but linking it installs the GUI module in the module list
// (kModuleIMGUI).

void RegisterIMGUIClasses();
