#pragma once
// The classes whose code the camera area holds.
void RegisterCameraClasses();
