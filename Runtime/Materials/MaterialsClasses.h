#pragma once
// The classes whose code this area holds (Material), handed to the
// class-registration table. Called by the build's class list
// (Runtime/Player/ClassList/ClassList.h), once, before RegisterAllClasses.

void RegisterMaterialsClasses();
