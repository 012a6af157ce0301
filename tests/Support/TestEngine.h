#pragma once
// The start-up a test program runs around its tests, as the player does:
// memory and the run-time initialisations; at the objects level the build's
// class list (plus the suite's own test classes), RegisterAllClasses, the
// message handler, the manager context and the class passes; and the
// matching shut-down afterwards. A suite's main is one call:
//
//     int main(int argc, char** argv)
//     {
//         TestEngineSetup setup;
//         setup.fileSystem = true;
//         setup.registerTestClasses = &RegisterMyTestClasses;
//         return RunTestsInEngine(argc, argv, setup);
//     }
// (A suite that needs only the memory manager uses MEMORY_MAIN instead.)

struct TestEngineSetup
{
    enum Level
    {
        kRuntime,  // the memory manager and the run-time initialisations
        kObjects,  // and the classes, messages and manager context
    };
    Level level = kObjects;
    // Records the calling thread as the main thread first.
    bool mainThread = false;
    // Creates the file system after the run-time initialisations.
    bool fileSystem = false;
    // The serialization tables: field renames and basic type conversions.
    bool serializationTables = false;
    // The class list's registration (objects level): RegisterClassList when
    // null; a suite may wrap it (to watch what it logs, for instance).
    void (*registerClassList)() = nullptr;
    // Registers the suite's own classes after the class list (objects level).
    void (*registerTestClasses)() = nullptr;
    // Run once the engine is up, and before it is taken down.
    void (*beforeTests)() = nullptr;
    void (*afterTests)() = nullptr;
};

// Starts the engine, runs the tests, takes the engine down; the tests' result.
int RunTestsInEngine(int argc, char** argv, const TestEngineSetup& setup);
