/*
 * Runs the canvas tests inside the engine with their test classes registered, and keeps the job
 * workers alive from before the first test until after the last.
 */
#include "tests/Support/TestEngine.h"
#include "tests/Canvas/CanvasTestSupport.h"

#include "Runtime/Jobs/Jobs.h"

namespace
{
// Canvases build their batches on job workers.
void StartJobs() { StartGlobalJobQueue("Tavix Job System", "Worker Thread", 2); }
void StopJobs() { StopGlobalJobQueue(); }
}

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.serializationTables = true;
    setup.registerTestClasses = &RegisterCanvasTestClasses;
    setup.beforeTests = &StartJobs;
    setup.afterTests = &StopJobs;
    return RunTestsInEngine(argc, argv, setup);
}
