using System;
using System.Runtime.CompilerServices;
using TavixEngine.SceneManagement;

namespace TavixEngine.Tests
{
    public class SceneAndResourceTests
    {
        static Scene SceneWithHandle(int handle)
        {
            ServiceFakes.SetActiveScene(handle);
            return SceneManager.GetActiveScene();
        }

        [Test]
        public void ScenesAreEqualByHandleOnly()
        {
            Scene five = SceneWithHandle(5);
            Assert.AreEqual(5, five.handle);
            Assert.AreEqual(5, five.GetHashCode());
            Assert.IsFalse(five.Equals(5), "a boxed int with the same value");
            Assert.IsFalse(five.Equals(null));
            Assert.IsTrue(five.Equals((object)SceneWithHandle(5)), "a boxed scene with the same handle");
            Assert.IsFalse(five.Equals((object)SceneWithHandle(6)));
            Assert.IsTrue(five == SceneWithHandle(5));
            Assert.IsTrue(five != SceneWithHandle(6));
        }

        [Test]
        public void NameAndBuildIndexAreAskedByHandle()
        {
            ServiceFakes.SetScene(4, "Shop", 2);
            Scene shop = SceneWithHandle(4);
            Assert.AreEqual("Shop", shop.name);
            Assert.AreEqual(2, shop.buildIndex);
            Scene none = SceneWithHandle(0);
            Assert.IsNull(none.name);
            Assert.AreEqual(-1, none.buildIndex);
        }

        [Test]
        public void LoadSceneAsksForTheNextFrameAndDropsTheOperation()
        {
            ServiceFakes.SetScene(1, "Game", 1);
            SceneManager.LoadScene("Game");
            SceneManager.LoadScene("Game", LoadSceneMode.Additive);
            SceneManager.LoadScene(1, LoadSceneMode.Single);
            SceneManager.LoadScene(7, LoadSceneMode.Additive);
            Assert.AreEqual("LoadSceneAsyncNameIndexInternal(\"Game\", -1, 0, 1)\n" +
                            "LoadSceneAsyncNameIndexInternal(\"Game\", -1, 1, 1)\n" +
                            "LoadSceneAsyncNameIndexInternal(null, 1, 0, 1)\n" +
                            "LoadSceneAsyncNameIndexInternal(null, 7, 1, 1)\n", ServiceFakes.TakeCalls());

            Assert.IsNull(SceneManager.LoadSceneAsyncNameIndexInternal("Missing", -1, false, false));
            AsyncOperation operation = SceneManager.LoadSceneAsyncNameIndexInternal("Game", -1, true, false);
            Assert.IsNotNull(operation);
            Assert.AreEqual(typeof(AsyncOperation), operation.GetType());
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static string LoadAndDrop()
        {
            AsyncOperation operation = SceneManager.LoadSceneAsyncNameIndexInternal("Game", -1, false, false);
            return string.Format("0x{0:x}", operation.m_Ptr.ToInt64());
        }

        [Test]
        public void ACollectedOperationReleasesItsNativeOperationOnce()
        {
            ServiceFakes.SetScene(1, "Game", 1);
            string handle = LoadAndDrop();
            ServiceFakes.TakeCalls();
            GC.Collect();
            GC.WaitForPendingFinalizers();
            Assert.AreEqual("InternalDestroy(" + handle + ")\n", ServiceFakes.TakeCalls());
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
