#pragma once
// The classes whose code the UI area holds.
void RegisterUIClasses();
