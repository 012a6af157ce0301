#include "tools/DataBuilder/Game/GameAnimation.h"

#include <map>

#include "Runtime/Director/Controller/RuntimeAnimatorController.h"

namespace GameAnimation
{
namespace
{
std::map<std::string, RuntimeAnimatorController*> s_Controllers;
}

bool AddAnimation(PlayerDataBuilder&, const std::string&)
{
    ForgetAnimation();
    return true;
}

RuntimeAnimatorController* FindController(const std::string& name)
{
    auto it = s_Controllers.find(name);
    return it != s_Controllers.end() ? it->second : nullptr;
}

void ForgetAnimation() { s_Controllers.clear(); }
}
