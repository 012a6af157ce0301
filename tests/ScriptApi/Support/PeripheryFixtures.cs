using System;
using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The periphery tests' native helpers (tests/ScriptApi/PeripheryTestCalls.cpp).
    public static class PeripheryFixtures
    {
        // A bundle in memory: "assets/hero.txt" holds the text assets "hero"
        // and "hero_sub" in that order, "assets/villain.txt" holds "villain".
        // A new one destroys the previous one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle MakeBundle();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyBundle();

        // A bundle load that has not finished, with compatibility checks on.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern IntPtr MakeLoad();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool LoadChecksCompatibility(IntPtr load);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReleaseLoad(IntPtr load);

        // A recording host keyboard (host false: none at all); nothing pending.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BeginKeyboard(bool host);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EndKeyboard();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeKeyboardCalls();
        // The host's step before a frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void KeyboardFrame();

        // An engine group registered with the manager, held in the group's
        // handle (bindScript: the engine group also holds the managed one).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AttachCullingGroup(CullingGroup group, bool bindScript);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CullingGroupCount();
        // The main thread's pass over records that finalisers gave up.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RunFinalizedReleases();

        // The loopback server: "/hello" answers "hello world", "/missing"
        // 404 with "nothing here", "/stall" nothing until ReleaseServer.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string ServerUrl(string path);
        // The last request's header (null when it was not sent).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string LastRequestHeader(string name);
        // "<method> <body>" of the last request.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string LastRequestMethodAndBody();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReleaseServer();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool WaitForDownload(WWW download, double seconds);
        // A download of the cached kind in the object's handle.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AttachCachedDownload(WWW download);

        // Whether the system has a local-notification class.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNotificationClass(bool available);
        // A received remote notification; user info of a kind (PeripheryTestCalls.cpp).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern IntPtr MakeRemote(string body, int hasAction, int badge, string sound, int userInfoKind);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int DeviceGeneration();
        // A recording banner host (host false: none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetBannerHost(bool host);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeBannerReleases();
        // Releases the recording host saw on a thread other than the main one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int BannerReleasesOffMainThread();
        // Native download objects alive.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LiveDownloads();
        // Native local-notification records alive.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LocalNotificationRecords();

        // The real natives of calls that recording fakes answer elsewhere.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object LoadAsset_Internal(AssetBundle bundle, string name, Type type);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] LoadAssetWithSubAssets_Internal(AssetBundle bundle, string name, Type type);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void NewKeyboard(TouchScreenKeyboard keyboard,
                                              ref TouchScreenKeyboard_InternalConstructorHelperArguments arguments,
                                              string text, string placeholder);

        // A keyboard made by the real native (the constructor's call is a
        // recording fake here).
        public static TouchScreenKeyboard OpenKeyboard(uint type, uint autocorrection, uint multiline, uint secure,
                                                       uint alert, string text, string placeholder)
        {
            TouchScreenKeyboard keyboard = (TouchScreenKeyboard)RuntimeHelpers.GetUninitializedObject(
                typeof(TouchScreenKeyboard));
            TouchScreenKeyboard_InternalConstructorHelperArguments arguments =
                new TouchScreenKeyboard_InternalConstructorHelperArguments();
            arguments.keyboardType = type;
            arguments.autocorrection = autocorrection;
            arguments.multiline = multiline;
            arguments.secure = secure;
            arguments.alert = alert;
            NewKeyboard(keyboard, ref arguments, text, placeholder);
            return keyboard;
        }
    }
}
