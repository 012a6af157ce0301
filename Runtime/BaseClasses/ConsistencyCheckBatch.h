#pragma once
// The consistency checks of freshly loaded objects run as one batch before
// any of them is awakened. Until every check has run, a loaded object may
// still hold a pointer the other side does not confirm (a game object
// listing a component that names another game object, a child list naming a
// transform whose parent is elsewhere); so a check that removes an object
// (a surplus transform merged into the kept one) only sets it aside, and the
// batch destroys it when it closes. The checks treat an object set aside as
// gone.
//
// Main thread only. Batches nest; the outermost one destroys.

class Object;

class ConsistencyCheckBatch
{
public:
    ConsistencyCheckBatch();
    ~ConsistencyCheckBatch();
    ConsistencyCheckBatch(const ConsistencyCheckBatch&) = delete;
    ConsistencyCheckBatch& operator=(const ConsistencyCheckBatch&) = delete;
};

bool IsConsistencyCheckBatchOpen();
// Destroys the object now, or when the open batch closes.
void DestroyObjectAfterConsistencyChecks(Object* object);
// True for an object set aside by the open batch.
bool IsObjectAwaitingDestruction(const Object* object);
