using System;
using System.Reflection;
using TavixEngine.iOS;

namespace TavixEngine.Tests
{
    public class IOSServiceTests
    {
        static readonly long s_ReferenceTicks = new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc).Ticks;

        static LocalNotification Make()
        {
            PeripheryFixtures.SetNotificationClass(true);
            return new LocalNotification();
        }

        [Test]
        public void AFireMethodWithoutASubscriberDoesNothing()
        {
            foreach (var fire in new[] { new { type = typeof(ADBannerView), method = "FireBannerWasClicked" },
                                         new { type = typeof(ADBannerView), method = "FireBannerWasLoaded" },
                                         new { type = typeof(ADBannerView), method = "FireBannerFailedToLoad" },
                                         new { type = typeof(ADInterstitialAd), method = "FireInterstitialWasLoaded" },
                                         new { type = typeof(ADInterstitialAd), method = "FireInterstitialWasViewed" } })
                fire.type.GetMethod(fire.method, BindingFlags.Static | BindingFlags.NonPublic).Invoke(null, null);
        }

        [Test]
        public void FireDatesAreSecondsSinceTheReferenceDateTruncatedTowardZero()
        {
            LocalNotification n = Make();
            try
            {
                n.fireDate = new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc);
                Assert.AreEqual(0.0, n.GetFireDate());
                Assert.AreEqual(s_ReferenceTicks, n.fireDate.Ticks);
                Assert.AreEqual(DateTimeKind.Unspecified, n.fireDate.Kind);

                var cases = new[] { new { seconds = 0.00000012345, ticks = 1L }, new { seconds = -0.00000012345, ticks = -1L },
                                    new { seconds = 1.5, ticks = 15000000L }, new { seconds = 86400.0, ticks = 864000000000L } };
                foreach (var c in cases)
                {
                    n.SetFireDate(c.seconds);
                    Assert.AreEqual(s_ReferenceTicks + c.ticks, n.fireDate.Ticks, c.seconds.ToString("R"));
                }

                // A local date reads back as the same instant in universal time.
                DateTime local = new DateTime(2016, 3, 4, 5, 6, 7, DateTimeKind.Local);
                n.fireDate = local;
                Assert.AreEqual(local.ToUniversalTime().Ticks, n.fireDate.Ticks);
            }
            finally
            {
                n.Destroy();
            }
        }

        [Test]
        public void ANotificationIsReleasedOnceByDestroyAndItsFinaliser()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            PeripheryFixtures.RunFinalizedReleases();
            int before = PeripheryFixtures.LocalNotificationRecords();
            LocalNotification n = Make();
            Assert.AreNotEqual(IntPtr.Zero, n.m_Ptr, "the constructor makes the record");
            Assert.AreEqual(before + 1, PeripheryFixtures.LocalNotificationRecords());
            n.Destroy();
            n.Destroy();
            Assert.AreEqual(IntPtr.Zero, n.m_Ptr);
            PeripheryFixtures.RunFinalizedReleases();
            Assert.AreEqual(before, PeripheryFixtures.LocalNotificationRecords());
            n = null;
            DropNotification();
            Collect();
            PeripheryFixtures.RunFinalizedReleases();
            Assert.AreEqual(before, PeripheryFixtures.LocalNotificationRecords(), "a dropped one goes too, once");
        }

        static void DropNotification()
        {
            UnreachableObjects.MakeOnEndedThread(() => new LocalNotification());
        }

        static void DropBanner(long wrapper)
        {
            UnreachableObjects.MakeOnEndedThread(() => new ADBannerView().m_Ptr = new IntPtr(wrapper));
        }

        static void DropInterstitial(long wrapper)
        {
            UnreachableObjects.MakeOnEndedThread(() => new ADInterstitialAd().m_Ptr = new IntPtr(wrapper));
        }

        [Test]
        public void ACollectedBannerReleasesItsWrapperOnceOnTheMainThread()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            PeripheryFixtures.RunFinalizedReleases();
            PeripheryFixtures.SetBannerHost(true);
            try
            {
                int offMain = PeripheryFixtures.BannerReleasesOffMainThread();
                DropBanner(77);
                DropInterstitial(88);
                Collect();
                Assert.AreEqual("", PeripheryFixtures.TakeBannerReleases(), "the finaliser only queues");
                PeripheryFixtures.RunFinalizedReleases();
                Collect();
                PeripheryFixtures.RunFinalizedReleases();
                string released = PeripheryFixtures.TakeBannerReleases();
                Assert.AreEqual(1, Count(released, "banner 77 "));
                Assert.AreEqual(1, Count(released, "ad 88 "));
                Assert.AreEqual(offMain, PeripheryFixtures.BannerReleasesOffMainThread());
            }
            finally
            {
                PeripheryFixtures.SetBannerHost(false);
            }
        }

        static void Collect()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }

        static int Count(string text, string part)
        {
            int count = 0;
            for (int at = text.IndexOf(part); at >= 0; at = text.IndexOf(part, at + part.Length))
                ++count;
            return count;
        }

        [Test]
        public void CalendarValuesAreTheShellsNumbers()
        {
            Assert.AreEqual(0, (int)CalendarIdentifier.GregorianCalendar);
            Assert.AreEqual(7, (int)CalendarIdentifier.RepublicOfChinaCalendar);
            Assert.AreEqual(10, (int)CalendarIdentifier.ISO8601Calendar);
            Assert.AreEqual(11, Enum.GetValues(typeof(CalendarIdentifier)).Length);
            LocalNotification n = Make();
            try
            {
                n.repeatCalendar = CalendarIdentifier.ISO8601Calendar;
                Assert.AreEqual(CalendarIdentifier.ISO8601Calendar, n.repeatCalendar);
                n.repeatInterval = CalendarUnit.Week;
                Assert.AreEqual(CalendarUnit.Week, n.repeatInterval);
            }
            finally
            {
                n.Destroy();
            }
        }
    }
}
