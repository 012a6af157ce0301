#pragma once
// The few pieces of global GUI state only the GUI internal calls reach: the
// default skin, remembered by instance ID (fetched from the built-in
// resources, "GameSkin/GameSkin.guiskin", whenever the remembered one no
// longer resolves), and the copy buffer (one engine string, not the
// platform's clipboard). Main thread.

#include <string>

#include "Runtime/BaseClasses/InstanceID.h"

class Object;

// The remembered default skin, fetched (its "GUISkin" script loaded first)
// when it no longer resolves; null when the resources hold none.
Object* GetDefaultGUISkinObject();
// A skin of a host's or test's own as the remembered default (0 forgets it).
void SetDefaultGUISkin(InstanceID skin);
InstanceID GetDefaultGUISkin();
const std::string& GetGUICopyBuffer();
