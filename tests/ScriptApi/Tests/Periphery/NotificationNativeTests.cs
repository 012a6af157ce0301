using System;
using System.Collections;
using TavixEngine.iOS;

namespace TavixEngine.Tests
{
    public class NotificationNativeTests
    {
        static LocalNotification Make()
        {
            PeripheryFixtures.SetNotificationClass(true);
            LocalNotification notification = new LocalNotification();
            notification.InitWrapper();
            return notification;
        }

        static string InvalidTypeOf(Action action)
        {
            return Assert.Throws<TavixException>(action).Message;
        }

        [Test]
        public void PropertiesReadBackWhatWasSet()
        {
            LocalNotification n = Make();
            try
            {
                Assert.IsNull(n.alertBody);
                n.alertBody = "hi";
                Assert.AreEqual("hi", n.alertBody);
                n.alertBody = null;
                Assert.IsNull(n.alertBody);
                n.alertAction = "Open";
                n.alertLaunchImage = "";
                n.soundName = "ding.caf";
                Assert.AreEqual("Open", n.alertAction);
                Assert.AreEqual("", n.alertLaunchImage, "empty is not absent");
                Assert.AreEqual("ding.caf", n.soundName);
                Assert.IsTrue(n.hasAction);
                n.hasAction = false;
                Assert.IsFalse(n.hasAction);
                n.applicationIconBadgeNumber = -3;
                Assert.AreEqual(-3, n.applicationIconBadgeNumber);
                n.repeatInterval = (CalendarUnit)unchecked((int)0x80000002u);
                Assert.AreEqual(unchecked((int)0x80000002u), (int)n.repeatInterval);
                Assert.AreEqual(0.0, n.GetFireDate());
                n.SetFireDate(86400.5);
                Assert.AreEqual(86400.5, n.GetFireDate());
                Assert.AreEqual("default", LocalNotification.defaultSoundName);
            }
            finally
            {
                n.Destroy();
            }
        }

        [Test]
        public void OnlyTimeZonesOfTheDatabaseAreSet()
        {
            LocalNotification n = Make();
            try
            {
                Assert.IsNull(n.timeZone);
                n.timeZone = "Europe/Paris";
                Assert.AreEqual("Europe/Paris", n.timeZone);
                foreach (string name in new[] { "../../etc/localtime", "/etc/localtime", "Europe//Paris", "Europe/",
                                                "", "Europe/Paris/..", "Mars/Olympus", "Europe/Paris\u0000x" })
                {
                    n.timeZone = "Europe/Paris";
                    n.timeZone = name;
                    Assert.IsNull(n.timeZone, name);
                }
                n.timeZone = "Etc/GMT+5";
                Assert.AreEqual("Etc/GMT+5", n.timeZone);
                n.timeZone = null;
                Assert.IsNull(n.timeZone);
            }
            finally
            {
                n.Destroy();
            }
        }

        [Test]
        public void RepeatCalendarsAreNumbersOfTheTable()
        {
            LocalNotification n = Make();
            try
            {
                Assert.AreEqual(0, (int)n.repeatCalendar, "the current calendar");
                n.repeatCalendar = (CalendarIdentifier)6;
                Assert.AreEqual(6, (int)n.repeatCalendar);
                n.repeatCalendar = (CalendarIdentifier)11;
                n.repeatCalendar = (CalendarIdentifier)(-1);
                Assert.AreEqual(6, (int)n.repeatCalendar, "numbers past the table change nothing");
                n.repeatCalendar = (CalendarIdentifier)10;
                Assert.AreEqual(10, (int)n.repeatCalendar);
            }
            finally
            {
                n.Destroy();
            }
        }

        [Test]
        public void UserInfoCrossesAsDeviceValuesAndBack()
        {
            LocalNotification n = Make();
            try
            {
                Assert.AreEqual(0, n.userInfo.Count, "none yet: an empty table");
                var list = new ArrayList();
                list.Add(1.5f);
                var info = new Hashtable();
                info["n"] = 1;
                info["s"] = "x";
                info["l"] = list;
                info["q"] = 5L;
                info["b"] = true;
                info["d"] = 0.25;
                info["bytes"] = new ArrayList { (byte)1, (byte)255 };
                info["when"] = new DateTime(631139040005000000L, DateTimeKind.Utc);
                info["nested"] = new Hashtable { { "k", "v" } };
                n.userInfo = info;

                IDictionary back = n.userInfo;
                Assert.AreEqual(typeof(Hashtable), back.GetType());
                Assert.AreEqual(9, back.Count);
                Assert.AreEqual(typeof(int), back["n"].GetType());
                Assert.AreEqual(1, back["n"]);
                Assert.AreEqual("x", back["s"]);
                ArrayList l = (ArrayList)back["l"];
                Assert.AreEqual(1, l.Count);
                Assert.AreEqual(typeof(float), l[0].GetType());
                Assert.AreEqual(1.5f, l[0]);
                Assert.AreEqual(5L, back["q"]);
                Assert.AreEqual(true, back["b"]);
                Assert.AreEqual(0.25, back["d"]);
                ArrayList bytes = (ArrayList)back["bytes"];
                Assert.AreEqual(2, bytes.Count);
                Assert.AreEqual((byte)255, bytes[1]);
                Assert.AreEqual(631139040005000000L, ((DateTime)back["when"]).Ticks);
                Assert.AreEqual("v", ((Hashtable)back["nested"])["k"]);

                n.userInfo = null;
                Assert.AreEqual(0, n.userInfo.Count);
            }
            finally
            {
                n.Destroy();
            }
        }

        [Test]
        public void UserInfoThatCannotCrossRaisesAndKeepsTheOld()
        {
            LocalNotification n = Make();
            try
            {
                n.userInfo = new Hashtable { { "kept", 1 } };
                var self = new Hashtable();
                self["self"] = self;
                var cases = new IDictionary[]
                {
                    new Hashtable { { 1, "x" } },
                    new Hashtable { { "o", new object() } },
                    new Hashtable { { "bytes", new ArrayList { (byte)1, 2 } } },
                    new Hashtable { { "u", 7u } },
                    self,
                };
                foreach (IDictionary bad in cases)
                {
                    Assert.AreEqual("Invalid key/value type.", InvalidTypeOf(() => n.userInfo = bad));
                    Assert.AreEqual(1, n.userInfo["kept"]);
                }
            }
            finally
            {
                n.Destroy();
            }
        }

        [Test]
        public void WithoutTheNotificationClassEverythingIsEmpty()
        {
            PeripheryFixtures.SetNotificationClass(false);
            LocalNotification n = new LocalNotification();
            try
            {
                n.InitWrapper();
                Assert.AreEqual(IntPtr.Zero, n.m_Ptr);
                n.alertBody = "hi";
                n.SetFireDate(5.0);
                n.hasAction = true;
                n.timeZone = "Europe/Paris";
                n.userInfo = new Hashtable { { "a", 1 } };
                Assert.IsNull(n.alertBody);
                Assert.IsNull(n.soundName);
                Assert.IsNull(n.timeZone);
                Assert.AreEqual(0.0, n.GetFireDate());
                Assert.AreEqual(0, n.applicationIconBadgeNumber);
                Assert.IsFalse(n.hasAction);
                Assert.AreEqual(0, (int)n.repeatCalendar);
                Assert.IsNull(n.userInfo);
                n.Destroy();
            }
            finally
            {
                PeripheryFixtures.SetNotificationClass(true);
            }
        }

        [Test]
        public void DestroyTwiceReleasesOnce()
        {
            LocalNotification local = Make();
            local.Destroy();
            Assert.AreEqual(IntPtr.Zero, local.m_Ptr);
            local.Destroy();
            RemoteNotification remote = new RemoteNotification();
            remote.m_Ptr = PeripheryFixtures.MakeRemote("a", 1, 0, "", 1);
            remote.Destroy();
            Assert.AreEqual(IntPtr.Zero, remote.m_Ptr);
            remote.Destroy();
        }

        [Test]
        public void RemoteNotificationsReadTheirRecord()
        {
            RemoteNotification plain = new RemoteNotification();
            plain.m_Ptr = PeripheryFixtures.MakeRemote("", 1, 0, "", 0);
            RemoteNotification full = new RemoteNotification();
            full.m_Ptr = PeripheryFixtures.MakeRemote("Your turn", 0, 3, "bell.caf", 1);
            RemoteNotification numericKey = new RemoteNotification();
            numericKey.m_Ptr = PeripheryFixtures.MakeRemote("", 1, 0, "", 2);
            RemoteNotification kinds = new RemoteNotification();
            kinds.m_Ptr = PeripheryFixtures.MakeRemote("", 1, 0, "", 3);
            try
            {
                Assert.AreEqual("", plain.alertBody, "an empty text is an empty string");
                Assert.AreEqual("", plain.soundName);
                Assert.IsTrue(plain.hasAction);
                Assert.AreEqual(0, plain.userInfo.Count);

                Assert.AreEqual("Your turn", full.alertBody);
                Assert.IsFalse(full.hasAction);
                Assert.AreEqual(3, full.applicationIconBadgeNumber);
                Assert.AreEqual("bell.caf", full.soundName);
                IDictionary info = full.userInfo;
                Assert.AreEqual(typeof(int), info["n"].GetType());
                Assert.AreEqual(1, info["n"]);
                Assert.AreEqual("x", info["s"]);
                Assert.AreEqual(typeof(ArrayList), info["l"].GetType());
                Assert.AreEqual(typeof(float), ((ArrayList)info["l"])[0].GetType());
                Assert.AreEqual(1.5f, ((ArrayList)info["l"])[0]);

                Assert.AreEqual("Invalid key/value type.", InvalidTypeOf(() => { var i = numericKey.userInfo; }));

                IDictionary all = kinds.userInfo;
                Assert.IsFalse(all.Contains("u"), "an unsigned number is skipped");
                Assert.AreEqual(631139040000000000L + 5000000L, ((DateTime)all["d"]).Ticks);
                Assert.AreEqual(true, all["b"]);
                Assert.AreEqual(1L << 40, all["q"]);
                Assert.AreEqual(0.25, all["r"]);
                ArrayList data = (ArrayList)all["data"];
                Assert.AreEqual(3, data.Count);
                Assert.AreEqual(typeof(byte), data[2].GetType());
                Assert.AreEqual((byte)255, data[2]);
                Assert.AreEqual(0, ((ArrayList)all["empty"]).Count);
            }
            finally
            {
                plain.Destroy();
                full.Destroy();
                numericKey.Destroy();
                kinds.Destroy();
            }
        }

        [Test]
        public void BannersAndTheDeviceGeneration()
        {
            Assert.AreEqual(PeripheryFixtures.DeviceGeneration(), (int)Device.generation);
            PeripheryFixtures.SetBannerHost(false);
            ADBannerView.Native_DestroyBanner(new IntPtr(16));
            ADInterstitialAd.Native_DestroyInterstitial(IntPtr.Zero);
            PeripheryFixtures.SetBannerHost(true);
            try
            {
                ADBannerView.Native_DestroyBanner(IntPtr.Zero);
                ADInterstitialAd.Native_DestroyInterstitial(IntPtr.Zero);
                Assert.AreEqual("", PeripheryFixtures.TakeBannerReleases(), "zero does nothing");
                ADBannerView.Native_DestroyBanner(new IntPtr(16));
                ADInterstitialAd.Native_DestroyInterstitial(new IntPtr(32));
                Assert.AreEqual("banner 16 ad 32 ", PeripheryFixtures.TakeBannerReleases());
            }
            finally
            {
                PeripheryFixtures.SetBannerHost(false);
            }
        }
    }
}
