#pragma once
// Game objects for the canvas benchmarks, made in a file of their own: the
// transform header and the device's types cannot share one.
class GameObject;

// A new game object with a RectTransform under parent.
GameObject* MakeRectChild(GameObject& parent, const char* name);
