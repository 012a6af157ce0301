#pragma once
// UnloadAssetBundle takes a loaded bundle down: it unregisters the bundle,
// destroys every object loaded from the bundle's serialized files (without
// messages), closes those files, destroys the bundle object, unmounts and
// releases the archive, and releases the storage folder: a cache entry's
// in-use mark is dropped (the entry stays on disk, evictable again), a
// temporary "mem:/" folder is deleted. A bundle without an archive reader
// logs "Resource file has already been unloaded." after its unregistration
// and stays alive.
//
// Main thread. Locks are taken in the engine's order: the persistent
// manager's inside its calls, the object mutex only around the deletions.

class AssetBundle;

void UnloadAssetBundle(AssetBundle* bundle);
