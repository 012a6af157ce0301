#pragma once
// Shared by the object-core tests. The test program starts the object core
// the way the player does (see TestMain.cpp); captures come from the
// test-support library.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/InstanceID.h"
#include "tests/Support/LogCapture.h"

// The run-time instance-ID counter as the program found it, before any test.
extern InstanceID gInitialInstanceIDCounter;
