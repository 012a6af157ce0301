#pragma once
// The game's animator controllers: for each animated object kind the
// smallest controller that gives its animator the parameters and states the
// scripts set and play by name (GameTexts), the transitions those
// parameters take, and a short clip (ClipBuilder) for each state that shows
// something; the README of the data builder lists the states that move
// nothing.

#include <string>

class PlayerDataBuilder;
class RuntimeAnimatorController;

namespace GameAnimation
{
// The controllers and their clips, placed in the file. False (logged) when
// one cannot be made.
bool AddAnimation(PlayerDataBuilder& builder, const std::string& fileName);
// A controller by name, null when there is none.
RuntimeAnimatorController* FindController(const std::string& name);
void ForgetAnimation();
}
