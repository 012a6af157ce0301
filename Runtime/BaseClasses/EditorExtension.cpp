/*
 * Defines the members EditorExtension's class macro declares, registered as not abstract.
 */
#include "Runtime/BaseClasses/EditorExtension.h"

IMPLEMENT_OBJECT_CLASS(EditorExtension, false)
