#pragma once
// A managed GUIContent (text, image, tooltip) as the native GUI draws and
// measures it. Each family of GUI internal calls converts into a record of
// its own (the ordinary one, and the prefix labels'), which the next call of
// that family overwrites; the record keeps the texts in buffers of its own
// (no managed memory is held, nothing is allocated once they are large
// enough). A null content gives empty texts and no image, and logs
// "GUIContent is null. Use GUIContent.none." as a warning.
//
// Main thread.

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingTypes.h"

enum GUIContentRecord
{
    kGUIContentOrdinary = 0,
    kGUIContentPrefixLabel = 1,
};

const GUIContentData& GetGUIContentData(ScriptingObject* content, GUIContentRecord record = kGUIContentOrdinary);
