using System;

namespace TavixEngine.Tests
{
    public class AssetBundleNativeTests
    {
        [Test]
        public void AssetsAreFoundByNameAndType()
        {
            AssetBundle bundle = PeripheryFixtures.MakeBundle();
            try
            {
                Object hero = PeripheryFixtures.LoadAsset_Internal(bundle, "hero", typeof(TextAsset));
                Assert.IsTrue(hero);
                Assert.AreEqual("hero", hero.name);
                Assert.IsNull(PeripheryFixtures.LoadAsset_Internal(bundle, "hero", typeof(Texture2D)),
                              "no asset of the name is a texture");
                Assert.IsNull(PeripheryFixtures.LoadAsset_Internal(bundle, "nobody", typeof(Object)));
                Assert.AreEqual("villain",
                                PeripheryFixtures.LoadAsset_Internal(bundle, "assets/VILLAIN.txt", typeof(Object)).name);

                Object[] both = PeripheryFixtures.LoadAssetWithSubAssets_Internal(bundle, "hero", typeof(Object));
                Assert.AreEqual(typeof(Object[]), both.GetType());
                Assert.AreEqual(2, both.Length);
                Assert.AreEqual("hero", both[0].name, "bundle order");
                Assert.AreEqual("hero_sub", both[1].name);
                Assert.AreEqual(3, PeripheryFixtures.LoadAssetWithSubAssets_Internal(bundle, "", typeof(Object)).Length,
                                "an empty name gives every asset");
                Assert.AreEqual(0, PeripheryFixtures.LoadAssetWithSubAssets_Internal(bundle, "hero", typeof(Texture2D))
                                       .Length);
                Assert.AreEqual(0, PeripheryFixtures.LoadAssetWithSubAssets_Internal(bundle, null, typeof(Texture2D))
                                       .Length);
            }
            finally
            {
                PeripheryFixtures.DestroyBundle();
            }
        }

        [Test]
        public void ADestroyedBundleRaisesNullReference()
        {
            AssetBundle bundle = PeripheryFixtures.MakeBundle();
            PeripheryFixtures.DestroyBundle();
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(
                                    () => PeripheryFixtures.LoadAsset_Internal(bundle, "hero", typeof(Object))).Message);
            Assert.Throws<NullReferenceException>(
                () => PeripheryFixtures.LoadAssetWithSubAssets_Internal(bundle, "hero", typeof(Object)));
            Assert.Throws<NullReferenceException>(
                () => PeripheryFixtures.LoadAsset_Internal(null, "hero", typeof(Object)));
        }

        [Test]
        public void ARequestGivesItsBundleOnceLoadedAndClearsItsCompatibilityFlag()
        {
            AssetBundleCreateRequest request = new AssetBundleCreateRequest();
            Assert.IsNull(request.assetBundle, "no load");
            request.DisableCompatibilityChecks();

            IntPtr load = PeripheryFixtures.MakeLoad();
            request.m_Ptr = load;
            try
            {
                Assert.IsNull(request.assetBundle, "not finished");
                Assert.IsTrue(PeripheryFixtures.LoadChecksCompatibility(load));
                request.DisableCompatibilityChecks();
                Assert.IsFalse(PeripheryFixtures.LoadChecksCompatibility(load));
            }
            finally
            {
                request.m_Ptr = IntPtr.Zero;
                PeripheryFixtures.ReleaseLoad(load);
            }
        }

        [Test]
        public void TheDeviceIdentifierIsAStringThatStaysTheSame()
        {
            string first = SystemInfo.deviceUniqueIdentifier;
            Assert.IsNotNull(first);
            Assert.AreEqual(first, SystemInfo.deviceUniqueIdentifier);
        }
    }
}
