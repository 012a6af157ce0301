#pragma once
// The launch image the player's splash shows until its first frame, for the
// default device profile (a phone screen of no special size on a system from
// 7.0: the asset "LaunchImage"): "LaunchImage.png" beside the application's
// info, a dark screen with a lighter band across its middle.

#include <string>

namespace PlayerData
{
extern const char* const kLaunchImageFile;  // "LaunchImage.png"

bool WriteLaunchImage(const std::string& dataFolder);
} // namespace PlayerData
