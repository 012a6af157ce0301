using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using TavixEngine.SocialPlatforms;
using TavixEngine.SocialPlatforms.GameCenter;

namespace TavixEngine.Tests
{
    // The recording stand-ins of the Game Center natives (the Game Center
    // section of tests/ScriptApi/ServiceFakes.cpp) and a fresh platform for
    // each test.
    public static class GameCenterFakes
    {
        public const int Unavailable = 0;
        public const int SignedIn = 1;
        public const int SignsInLater = 2;

        // A new fake service: how sign-in goes and the player it signs in.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Begin(int signIn, string userName, string userID);
        // The native calls since the last take, a line each.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeCalls();
        // The oldest queued answer, as the player loop makes one a frame;
        // false when none waits.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool AnswerQueued();
        // What the score load answers: values and dates (seconds since 1970).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetScores(long[] values, int[] dates);
        // The players a user load finds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetUsers(string[] ids);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetLoading(bool loading);
        // Every Game Center native the engine's own again (until the next Begin).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UseEngineNatives();

        // The platform's static state as at process start, and a fake service.
        public static GameCenterPlatform Fresh(int signIn, string userName, string userID)
        {
            Begin(signIn, userName, userID);
            Type platform = typeof(GameCenterPlatform);
            foreach (FieldInfo field in platform.GetFields(BindingFlags.Static | BindingFlags.NonPublic))
            {
                if (field.IsInitOnly)
                    continue;
                if (field.FieldType == typeof(AchievementDescription[]))
                    field.SetValue(null, new AchievementDescription[0]);
                else if (field.FieldType == typeof(UserProfile[]))
                    field.SetValue(null, new UserProfile[0]);
                else if (field.FieldType == typeof(List<GcLeaderboard>))
                    field.SetValue(null, new List<GcLeaderboard>());
                else
                    field.SetValue(null, null);
            }
            return (GameCenterPlatform)Social.Active;
        }

        // A named answer, called as native code calls it.
        public static void Call(string method, params object[] arguments)
        {
            typeof(GameCenterPlatform).GetMethod(method, BindingFlags.Static | BindingFlags.NonPublic)
                .Invoke(null, arguments);
        }

        public static object Static(string field)
        {
            return typeof(GameCenterPlatform).GetField(field, BindingFlags.Static | BindingFlags.NonPublic)
                .GetValue(null);
        }
    }
}

namespace TavixEngine.Tests
{
    // The road through Social on the engine's own Game Center natives, for
    // the bridge's frame tests (GameCenterBridgeTests.cpp): each answer goes
    // to CallLog.
    public static class SocialRoadProbe
    {
        public static void Start()
        {
            GameCenterFakes.Fresh(GameCenterFakes.Unavailable, "", "");
            GameCenterFakes.UseEngineNatives();
        }

        public static void SignIn()
        {
            Social.localUser.Authenticate(ok => CallLog.Add("signedIn " + ok + " " + Social.localUser.userName + " " +
                                                            Social.localUser.id));
        }

        public static void Report(long score)
        {
            Social.ReportScore(score, "best", ok => CallLog.Add("reported " + ok));
        }

        public static void Load()
        {
            Leaderboard board = new Leaderboard();
            board.id = "best";
            Social.Active.LoadScores(board, ok =>
            {
                string text = "loaded " + ok + " " + board.scores.Length + " " + board.title + " " + board.maxRange;
                foreach (IScore score in board.scores)
                    text += " " + ((Score)score).userID + "=" + score.value;
                CallLog.Add(text);
            });
        }
    }
}
