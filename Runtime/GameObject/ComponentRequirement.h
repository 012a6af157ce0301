#pragma once
// The component rule tables, keyed by class ID: which classes a component
// class requires (added with it, and not removable while it exists), which
// classes it cannot share a game object with, and which classes may occur
// more than once on one game object.
//
// A rule stated for a class holds for every registered class derived from
// it. Rules also name classes this build does not register; those IDs simply
// never match a component.
//
// Main thread. The tables are built on the first query (after the class
// registry is complete) and freed by the run-time clean-up.

#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"

typedef std::vector<ClassID> ClassIDList;

// The classes the class requires, in rule order (empty when none).
const ClassIDList& GetRequiredComponents(ClassID classID);
// The classes the class conflicts with, in rule order (empty when none).
const ClassIDList& GetConflictingComponents(ClassID classID);
bool AllowsMultipleComponents(ClassID classID);

// For tests: whether the tables have been built, and forgetting them (the
// next query builds them again).
bool AreComponentRequirementTablesBuilt();
void ResetComponentRequirementTables();
