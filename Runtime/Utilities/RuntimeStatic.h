#pragma once
// The name most of the engine's module globals use for LazyStaticObject.

#include "Runtime/Utilities/LazyStaticObject.h"

template<class T>
using RuntimeStatic = LazyStaticObject<T>;
