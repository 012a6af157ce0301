#pragma once
// The classes whose code this area holds (MonoBehaviour, MonoScript,
// MonoManager), handed to the class-registration table. Called by the
// build's class list
// (Runtime/Player/ClassList/ClassList.h), once, before RegisterAllClasses;
// tests call it to register this area's classes alone.

void RegisterMonoClasses();
