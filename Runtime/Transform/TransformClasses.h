#pragma once
// The classes whose code this area holds (Transform, RectTransform), handed to the
// class-registration table with their start-up callbacks. Called by the
// build's class list (Runtime/Player/ClassList/ClassList.h), once, before
// RegisterAllClasses; tests call it to register this area's classes alone.

void RegisterTransformClasses();
