// Starts the engine as the player does, keeping what the class list logged
// while registering.
#include <string>

#include "Runtime/Player/ClassList/ClassList.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestEngine.h"

std::string gClassListRegistrationLog;

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.registerClassList = [] {
        LogCapture capture;
        RegisterClassList();
        gClassListRegistrationLog = capture.Stop();
    };
    return RunTestsInEngine(argc, argv, setup);
}
