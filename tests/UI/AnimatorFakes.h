#pragma once
// The UI tests' recording stand-ins for the animator's trigger natives
// (AnimatorFakes.cpp). Register after the engine's internal calls.
void RegisterAnimatorFakes();
