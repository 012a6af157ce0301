#pragma once
// The script manager the data set tests' runtime reads scripts with (a read
// of "globalgamemanagers" makes a manager of its own, which takes the
// context slot: tests that read it put this one back).
class MonoManager;
MonoManager* GetGameDataTestScripts();
