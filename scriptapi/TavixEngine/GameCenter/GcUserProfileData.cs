using System;
using System.Runtime.InteropServices;

namespace TavixEngine.SocialPlatforms.GameCenter
{
    // A player as native code fills it; the field order and widths are
    // shared with it.
    [StructLayout(LayoutKind.Sequential)]
    public struct GcUserProfileData
    {
        public string userName;
        public string userID;
        public int isFriend;
        public Texture2D image;

        public UserProfile ToUserProfile()
        {
            return new UserProfile(userName, userID, isFriend == 1, UserState.Offline, image);
        }

        public void AddToArray(ref UserProfile[] array, int number)
        {
            if (array.Length > number && number >= 0)
                array[number] = ToUserProfile();
            else
                Debug.Log(string.Format(ScriptApiTexts.SocialUserIndex, number, array.Length));
        }
    }
}
