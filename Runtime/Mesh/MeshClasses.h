/*
 * Declares the call that registers the Mesh and SpriteRenderer classes.
 */
#pragma once

void RegisterMeshClasses();
