using System;
using System.Runtime.CompilerServices;
using TavixEngine.SceneManagement;

namespace TavixEngine.Tests
{
    public class SceneAndResourceTests
    {
        static readonly string[] kBuild = { "Assets/Menu.scene", "Assets/Game.scene" };

        static Scene Made(string name)
        {
            Scene scene;
            TestScenes.CreateScene(name, out scene);
            return scene;
        }

        static Scene At(int index)
        {
            Scene scene;
            TestScenes.SceneAt(index, out scene);
            return scene;
        }

        [Test]
        public void ScenesAreEqualByHandleOnly()
        {
            TestScenes.Run(kBuild, () =>
            {
                Scene first = Made("Same");
                Scene second = Made("Same");
                Assert.AreNotEqual(0, first.handle);
                Assert.AreEqual(first.handle, first.GetHashCode());
                Assert.IsFalse(first.Equals(first.handle), "a boxed int with the same value");
                Assert.IsFalse(first.Equals(null));
                Assert.IsTrue(first.Equals((object)At(0)), "a boxed scene with the same handle");
                Assert.IsFalse(first.Equals((object)second), "another scene of the same name");
                Assert.IsTrue(first == At(0));
                Assert.IsTrue(first != second);
            });
        }

        [Test]
        public void NameAndBuildIndexAreAskedByHandle()
        {
            TestScenes.Run(kBuild, () =>
            {
                Scene none = SceneManager.GetActiveScene();
                Assert.AreEqual(0, none.handle, "no scene");
                Assert.IsNull(none.name);
                Assert.AreEqual(-1, none.buildIndex);

                Scene shop = Made("Shop");
                Assert.IsTrue(TestScenes.Activate(shop.handle));
                Assert.IsTrue(shop == SceneManager.GetActiveScene());
                Assert.AreEqual("Shop", shop.name);
                Assert.AreEqual(-1, shop.buildIndex, "not a scene of the build");

                Assert.IsNotNull(SceneManager.LoadSceneAsyncNameIndexInternal("game", -1, true, false));
                Assert.AreEqual("game", At(1).name, "a scene loaded by name takes the name asked for");
                Assert.AreEqual(1, At(1).buildIndex);
                Assert.IsNotNull(SceneManager.LoadSceneAsyncNameIndexInternal(null, 0, true, false));
                Assert.AreEqual("Menu", At(2).name);
                Assert.AreEqual(0, At(2).buildIndex);
            });
        }

        [Test]
        public void LoadSceneAsksForTheNextFrameAndDropsTheOperation()
        {
            TestScenes.Run(kBuild, () =>
            {
                SceneManager.LoadScene("Game");
                SceneManager.LoadScene("Game", LoadSceneMode.Additive);
                SceneManager.LoadScene(1, LoadSceneMode.Single);
                SceneManager.LoadScene(7, LoadSceneMode.Additive);
                Assert.AreEqual("Load(Assets/Game.scene, level1, 0, 1)\n" +
                                "Load(Assets/Game.scene, level1, 1, 1)\n" +
                                "Load(Assets/Game.scene, level1, 0, 1)\n", TestScenes.TakeLoads());

                LoggedEntry refused =
                    TestLog.Single(() => Assert.IsNull(SceneManager.LoadSceneAsyncNameIndexInternal("Missing", -1, false, false)));
                Assert.IsTrue(refused.message.Contains("'Missing'"), refused.message);
                AsyncOperation operation = SceneManager.LoadSceneAsyncNameIndexInternal("Game", -1, true, false);
                Assert.IsNotNull(operation);
                Assert.AreEqual(typeof(AsyncOperation), operation.GetType());
                Assert.IsFalse(operation.isDone);
                Assert.AreEqual("Load(Assets/Game.scene, level1, 1, 0)\n", TestScenes.TakeLoads());
            });
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void LoadAndDrop()
        {
            Assert.IsNotNull(SceneManager.LoadSceneAsyncNameIndexInternal("Dropped", -1, false, false));
        }

        // How often the log holds the line (holders other tests dropped may
        // be collected here too: their operations name other scenes).
        static int Lines(string log, string line)
        {
            int count = 0;
            foreach (string entry in log.Split('\n'))
                count += entry == line ? 1 : 0;
            return count;
        }

        [Test]
        public void ACollectedOperationReleasesItsNativeOperationOnceOnTheMainThread()
        {
            TestScenes.Run(new[] { "Assets/Menu.scene", "Assets/Dropped.scene" }, () =>
            {
                LoadAndDrop();
                Assert.AreEqual("Load(Assets/Dropped.scene, level1, 0, 0)\n", TestScenes.TakeLoads());
                GC.Collect();
                GC.WaitForPendingFinalizers();
                Assert.AreEqual(0, Lines(TestScenes.TakeLoads(), "Released(Assets/Dropped.scene)"),
                                "the finaliser only queues the release");
                TestScenes.ReleaseFinalizedOperations();
                TestScenes.ReleaseFinalizedOperations();
                Assert.AreEqual(1, Lines(TestScenes.TakeLoads(), "Released(Assets/Dropped.scene)"));
            });
        }

        [Test]
        public void AnOperationWithoutItsNativeOperationRaisesGetRef()
        {
            AsyncOperation operation = new AsyncOperation();
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => { bool done = operation.isDone; }).Message);
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => { float p = operation.progress; }).Message);
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => operation.priority = 1).Message);
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => operation.allowSceneActivation = true).Message);
        }

        [Test]
        public void LoadAssetChecksItsArgumentsBeforeAskingTheEngine()
        {
            // Frames of earlier tests record calls too (the mouse events ask for the
            // mouse position): only this test's own count.
            ServiceFakes.TakeCalls();
            AssetBundle bundle = new AssetBundle();
            Assert.AreEqual("The asset name must not be null.",
                            Assert.Throws<NullReferenceException>(() => bundle.LoadAsset(null, null)).Message);
            Assert.AreEqual("The asset name must not be empty.",
                            Assert.Throws<ArgumentException>(() => bundle.LoadAsset("", null)).Message);
            Assert.Throws<ArgumentException>(() => bundle.LoadAsset("", typeof(Texture)));
            Assert.AreEqual("The asset type must not be null.",
                            Assert.Throws<NullReferenceException>(() => bundle.LoadAsset("hero", null)).Message);
            Assert.Throws<NullReferenceException>(() => bundle.LoadAsset<Texture>(null));
            Assert.AreEqual("", ServiceFakes.TakeCalls());

            Assert.IsNull(bundle.LoadAsset("hero", typeof(Texture)));
            Assert.IsNull(bundle.LoadAsset("hero"));
            Assert.IsNull(bundle.LoadAsset<Texture>("hero"));
            Assert.AreEqual("LoadAsset_Internal(\"hero\", Texture)\n" +
                            "LoadAsset_Internal(\"hero\", Object)\n" +
                            "LoadAsset_Internal(\"hero\", Texture)\n", ServiceFakes.TakeCalls());
        }

        [Test]
        public void RequestsLoadTheirStoredPathAndTypeAgain()
        {
            // Frames of earlier tests record calls too (the mouse events ask for the
            // mouse position): only this test's own count.
            ServiceFakes.TakeCalls();
            AssetBundleRequest bundleRequest = new AssetBundleRequest();
            bundleRequest.m_AssetBundle = new AssetBundle();
            bundleRequest.m_Path = "hero";
            bundleRequest.m_Type = typeof(Texture);
            Assert.IsNull(bundleRequest.asset);
            Assert.IsNull(bundleRequest.allAssets);

            ResourceRequest resourceRequest = new ResourceRequest();
            resourceRequest.m_Path = "Sprites/Hero";
            resourceRequest.m_Type = typeof(Material);
            Assert.IsNull(resourceRequest.asset);
            Resources.Load("Sprites/Hero");
            Resources.Load<Shader>("Sprites/Hero");
            Assert.AreEqual("LoadAsset_Internal(\"hero\", Texture)\n" +
                            "LoadAssetWithSubAssets_Internal(\"hero\", Texture)\n" +
                            "Load(\"Sprites/Hero\", Material)\n" +
                            "Load(\"Sprites/Hero\", Object)\n" +
                            "Load(\"Sprites/Hero\", Shader)\n", ServiceFakes.TakeCalls());
        }

        [Test]
        public void CreateInstanceMakesAScriptObjectOfTheClass()
        {
            ScriptObjectRecorder made = ScriptableObject.CreateInstance<ScriptObjectRecorder>();
            Assert.IsTrue(made);
            Assert.AreEqual(typeof(ScriptObjectRecorder), made.GetType());
            Assert.IsTrue(ScriptableObject.CreateInstance(typeof(ScriptObjectRecorder)) is ScriptObjectRecorder);
            Assert.IsNull(ScriptableObject.CreateInstance((Type)null));
        }
    }
}
