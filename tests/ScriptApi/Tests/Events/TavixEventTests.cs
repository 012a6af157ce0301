using System;
using TavixEngine.Events;

namespace TavixEngine.Tests
{
    public class TavixEventTests
    {
        static SerializedCall Stored(TavixEventBase owner, Object target, string method, SerializedCallMode mode,
                                     SerializedCallState state = SerializedCallState.RuntimeOnly)
        {
            SerializedCall call = new SerializedCall();
            call.m_Target = target;
            call.m_MethodName = method;
            call.m_Mode = mode;
            call.m_CallState = state;
            owner.serializedCalls.m_Entries.Add(call);
            owner.MarkPersistentCallsDirty();
            return call;
        }

        [Test]
        public void SerializedCallsRunBeforeRuntimeListenersEachInItsOrder()
        {
            EventRecorder a = EventRecorder.Make("a"), b = EventRecorder.Make("b");
            var changed = new TavixEvent<float>();
            changed.AddListener(b.TakeFloat);
            Stored(changed, a, "TakeFloat", SerializedCallMode.FromEvent);
            Stored(changed, b, "Ping", SerializedCallMode.Void);
            changed.AddListener(a.TakeFloat);
            changed.AddListener(b.TakeFloat);
            changed.Invoke(1.5f);
            Assert.AreEqual("a.float:1.5 b.Ping b.float:1.5 a.float:1.5 b.float:1.5", CallLog.Take());
        }

        [Test]
        public void EachModePassesItsStoredArgumentAndIgnoresTheEvents()
        {
            EventRecorder r = EventRecorder.Make("r"), stored = EventRecorder.Make("stored");
            var changed = new TavixEvent<string>();
            Stored(changed, r, "TakeInt", SerializedCallMode.Int).m_Arguments.m_IntArgument = 7;
            Stored(changed, r, "TakeFloat", SerializedCallMode.Float).m_Arguments.m_FloatArgument = 0.25f;
            Stored(changed, r, "TakeString", SerializedCallMode.String).m_Arguments.m_StringArgument = "kept";
            Stored(changed, r, "TakeBool", SerializedCallMode.Bool).m_Arguments.m_BoolArgument = true;
            Stored(changed, r, "TakeObject", SerializedCallMode.Object).m_Arguments.m_ObjectArgument = stored;
            Stored(changed, r, "Ping", SerializedCallMode.Void);
            Stored(changed, r, "TakeString", SerializedCallMode.FromEvent, SerializedCallState.Always);
            changed.Invoke("raised");
            Assert.AreEqual("r.int:7 r.float:0.25 r.string:kept r.bool:True r.object:stored r.Ping r.string:raised",
                            CallLog.Take());
        }

        [Test]
        public void CallsThatCannotBeBuiltAreLeftOutSilently()
        {
            EventRecorder r = EventRecorder.Make("r");
            var changed = new TavixEvent<string>();
            Stored(changed, r, "TakeString", SerializedCallMode.FromEvent, SerializedCallState.Off);
            Stored(changed, r, "NoSuchMethod", SerializedCallMode.Void);
            Stored(changed, r, "", SerializedCallMode.Void);
            Stored(changed, null, "Ping", SerializedCallMode.Void);
            Stored(changed, r, "Ping", (SerializedCallMode)99);
            Stored(changed, r, "TakeString", SerializedCallMode.Int);
            changed.serializedCalls.m_Entries.Add(null);
            Stored(changed, r, "Ping", SerializedCallMode.Void);
            changed.Invoke("x");
            Assert.AreEqual("r.Ping", CallLog.Take());
        }

        [Test]
        public void StoredCallsTakeEffectAfterTheNextMarkDirty()
        {
            EventRecorder r = EventRecorder.Make("r");
            var clicked = new TavixEvent();
            SerializedCall call = Stored(clicked, r, "Ping", SerializedCallMode.Void);
            clicked.Invoke();
            call.m_CallState = SerializedCallState.Off;
            clicked.Invoke();
            Assert.AreEqual("r.Ping r.Ping", CallLog.Take());
            clicked.MarkPersistentCallsDirty();
            clicked.Invoke();
            ((ISerializationCallbackReceiver)clicked).OnAfterDeserialize();
            call.m_CallState = SerializedCallState.Always;
            clicked.Invoke();
            Assert.AreEqual("r.Ping", CallLog.Take());
        }

        [Test]
        public void RemovingAListenerRemovesEveryRegistrationOfItsTargetAndMethod()
        {
            EventRecorder a = EventRecorder.Make("a"), b = EventRecorder.Make("b");
            var changed = new TavixEvent<float>();
            Stored(changed, a, "TakeFloat", SerializedCallMode.FromEvent);
            changed.AddListener(a.TakeFloat);
            changed.AddListener(b.TakeFloat);
            changed.AddListener(a.TakeFloat);
            changed.RemoveListener(a.TakeFloat);
            changed.Invoke(2f);
            Assert.AreEqual("a.float:2 b.float:2", CallLog.Take(), "the stored call stays");

            var clicked = new TavixEvent();
            clicked.AddListener(b.Clicked);
            clicked.AddListener(a.Clicked);
            clicked.RemoveListener(b, typeof(EventRecorder).GetMethod("Clicked"));
            clicked.Invoke();
            Assert.AreEqual("a.Clicked", CallLog.Take());
        }

        [Test]
        public void ARaiseWalksTheListenersItStartedWith()
        {
            EventRecorder late = EventRecorder.Make("late"), removed = EventRecorder.Make("removed");
            var changed = new TavixEvent<float>();
            TavixAction<float> first = null;
            first = value =>
            {
                CallLog.Add("first");
                changed.AddListener(late.TakeFloat);
                changed.RemoveListener(removed.TakeFloat);
            };
            changed.AddListener(first);
            changed.AddListener(removed.TakeFloat);
            changed.Invoke(1f);
            Assert.AreEqual("first removed.float:1", CallLog.Take(), "added not yet called, removed still called");
            changed.RemoveListener(first);
            changed.Invoke(2f);
            Assert.AreEqual("late.float:2", CallLog.Take());
        }

        [Test]
        public void ANestedRaiseRebuildsInPlaceAndSharesTheArgumentSlot()
        {
            EventRecorder b = EventRecorder.Make("b"), c = EventRecorder.Make("c");
            var said = new TavixEvent<string>();
            said.AddListener(value =>
            {
                CallLog.Add("a:" + value);
                if (value == "outer")
                {
                    said.AddListener(c.TakeString);
                    said.Invoke("inner");
                }
            });
            said.AddListener(b.TakeString);
            said.Invoke("outer");
            Assert.AreEqual("a:outer a:inner b.string:inner c.string:inner b.string:inner c.string:inner", CallLog.Take());
        }

        // Each arity walks its own prepared calls: a nested raise that adds a
        // listener is seen by the outer raise's later listeners, with the
        // nested raise's arguments.
        [Test]
        public void NestedRaisesOfTheOtherAritiesRebuildInPlaceAndShareTheArguments()
        {
            var none = new TavixEvent();
            bool nested = false;
            none.AddListener(() =>
            {
                CallLog.Add("a");
                if (!nested)
                {
                    nested = true;
                    none.AddListener(() => CallLog.Add("c"));
                    none.Invoke();
                }
            });
            none.AddListener(() => CallLog.Add("b"));
            none.Invoke();
            Assert.AreEqual("a a b c b c", CallLog.Take(), "none");

            var two = new TavixEvent<string, int>();
            two.AddListener((s, n) =>
            {
                CallLog.Add("a:" + s + n);
                if (s == "outer")
                {
                    two.AddListener((t, m) => CallLog.Add("c:" + t + m));
                    two.Invoke("inner", 2);
                }
            });
            two.AddListener((s, n) => CallLog.Add("b:" + s + n));
            two.Invoke("outer", 1);
            Assert.AreEqual("a:outer1 a:inner2 b:inner2 c:inner2 b:inner2 c:inner2", CallLog.Take(), "two");

            var three = new TavixEvent<string, int, float>();
            three.AddListener((s, n, f) =>
            {
                CallLog.Add("a:" + s + n + f);
                if (s == "outer")
                {
                    three.AddListener((t, m, g) => CallLog.Add("c:" + t + m + g));
                    three.Invoke("inner", 2, 5f);
                }
            });
            three.AddListener((s, n, f) => CallLog.Add("b:" + s + n + f));
            three.Invoke("outer", 1, 4f);
            Assert.AreEqual("a:outer14 a:inner25 b:inner25 c:inner25 b:inner25 c:inner25", CallLog.Take(), "three");

            var four = new TavixEvent<string, int, float, object>();
            four.AddListener((s, n, f, o) =>
            {
                CallLog.Add("a:" + s + n + f + o);
                if (s == "outer")
                {
                    four.AddListener((t, m, g, p) => CallLog.Add("c:" + t + m + g + p));
                    four.Invoke("inner", 2, 5f, "y");
                }
            });
            four.AddListener((s, n, f, o) => CallLog.Add("b:" + s + n + f + o));
            four.Invoke("outer", 1, 4f, "x");
            Assert.AreEqual("a:outer14x a:inner25y b:inner25y c:inner25y b:inner25y c:inner25y", CallLog.Take(), "four");
        }

        [Test]
        public void DestroyedTargetsAreSkippedAndStay()
        {
            EventRecorder doomed = EventRecorder.Make("doomed"), kept = EventRecorder.Make("kept");
            var changed = new TavixEvent<float>();
            Stored(changed, doomed, "TakeFloat", SerializedCallMode.FromEvent);
            changed.Invoke(1f);
            changed.AddListener(doomed.TakeFloat);
            changed.AddListener(kept.TakeFloat);
            Object.DestroyImmediate(doomed);
            changed.Invoke(3f);
            Assert.AreEqual("doomed.float:1 kept.float:3", CallLog.Take());
            changed.MarkPersistentCallsDirty();
            changed.Invoke(4f);
            Assert.AreEqual("kept.float:4", CallLog.Take());
        }

        [Test]
        public void TypedCallsCheckTheirArguments()
        {
            EventRecorder r = EventRecorder.Make("r");
            var floatCall = new ListenerCall<float>(r.TakeFloat);
            Assert.Throws<ArgumentException>(() => floatCall.Invoke(new object[0]));
            Assert.Throws<ArgumentException>(() => floatCall.Invoke(new object[] { 1f, 2f }));
            ArgumentException wrongType = Assert.Throws<ArgumentException>(() => floatCall.Invoke(new object[] { "one" }));
            Assert.IsTrue(wrongType.Message.Contains("System.String") && wrongType.Message.Contains("System.Single"),
                          wrongType.Message);
            Assert.Throws<NullReferenceException>(() => floatCall.Invoke(new object[] { null }));
            new ListenerCall<string>(r.TakeString).Invoke(new object[] { null });
            new ListenerCall(r.Clicked).Invoke(new object[] { 1, 2, 3 });
            new FixedArgumentCall<int>(r, typeof(EventRecorder).GetMethod("TakeInt"), 5).Invoke(new object[] { "x", "y" });
            Assert.AreEqual("r.string:null r.Clicked r.int:5", CallLog.Take());
            Assert.Throws<ArgumentNullException>(() => new ListenerCall<int>(null, typeof(EventRecorder).GetMethod("TakeInt")));
            Assert.Throws<ArgumentNullException>(() => new ListenerCall<int>(r, null));
        }

        [Test]
        public void ALookupPassesOverANonPrimitiveParameterForAPrimitiveArgument()
        {
            PrimitiveSetter setter = ScriptableObject.CreateInstance<PrimitiveSetter>();
            var changed = new TavixEvent();
            Stored(changed, setter, "Set", SerializedCallMode.Float).m_Arguments.m_FloatArgument = 0.5f;
            changed.Invoke();
            Assert.AreEqual("base.Set(float):0.5", CallLog.Take());
            Assert.AreEqual(typeof(PrimitiveSetter),
                            TavixEventBase.GetValidMethod(setter, "Set", new Type[] { typeof(string) }).DeclaringType);
        }

        [Test]
        public void ObjectModeResolvesItsStoredTypeByName()
        {
            EventRecorder r = EventRecorder.Make("r"), stored = EventRecorder.Make("stored");
            var clicked = new TavixEvent();
            CallArguments qualified = Stored(clicked, r, "TakeRecorder", SerializedCallMode.Object).m_Arguments;
            qualified.m_ObjectArgument = stored;
            qualified.m_ObjectArgumentAssemblyTypeName = typeof(EventRecorder).AssemblyQualifiedName;
            ((ISerializationCallbackReceiver)qualified).OnBeforeSerialize();
            Assert.AreEqual("TavixEngine.Tests.EventRecorder, TavixEngine.Tests", qualified.objectArgumentAssemblyTypeName);

            CallArguments engineType = Stored(clicked, r, "TakeObject", SerializedCallMode.Object).m_Arguments;
            engineType.m_ObjectArgument = stored;
            engineType.m_ObjectArgumentAssemblyTypeName = "TavixEngine.Object";

            CallArguments unknown = Stored(clicked, r, "TakeObject", SerializedCallMode.Object).m_Arguments;
            unknown.m_ObjectArgument = stored;
            unknown.m_ObjectArgumentAssemblyTypeName = "No.Such.Type, Nowhere";

            // A stored object of another class is passed as null, destroyed or not.
            GameObject other = TestObjects.NewGameObject("other");
            Stored(clicked, r, "TakeRecorder", SerializedCallMode.Object).m_Arguments.m_ObjectArgument = other;
            clicked.serializedCalls.m_Entries[3].m_Arguments.m_ObjectArgumentAssemblyTypeName = qualified.objectArgumentAssemblyTypeName;
            clicked.Invoke();
            Assert.AreEqual("r.recorder:stored r.object:stored r.object:stored r.recorder:null", CallLog.Take());
            Object.DestroyImmediate(other);
            clicked.MarkPersistentCallsDirty();
            clicked.Invoke();
            Assert.AreEqual("r.recorder:stored r.object:stored r.object:stored r.recorder:null", CallLog.Take());
        }

        [Test]
        public void EventsOfEveryArityPassTheirArgumentsInOrder()
        {
            EventRecorder r = EventRecorder.Make("r");
            var two = new TavixEvent<string, string>();
            two.AddListener(r.TakeTwo);
            Stored(two, r, "TakeTwo", SerializedCallMode.FromEvent);
            two.Invoke("x", "y");
            var three = new TavixEvent<string, string, string>();
            three.AddListener((p, q, s) => CallLog.Add(p + q + s));
            three.Invoke("1", "2", "3");
            var four = new TavixEvent<string, object, string, object>();
            four.AddListener((p, q, s, t) => CallLog.Add(p + q + s + t));
            four.Invoke("1", 2, "3", null);
            Assert.AreEqual("r.two:x,y r.two:x,y 123 123", CallLog.Take());
            Assert.IsTrue(two.ToString().EndsWith(" " + typeof(TavixEvent<string, string>).FullName), two.ToString());
        }

        [Test]
        public void ARaiseWithAReferenceArgumentAllocatesNothing()
        {
            var said = new TavixEvent<string>();
            int count = 0;
            TavixAction<string> counter = value => ++count;
            for (int i = 0; i < 4; ++i)
                said.AddListener(counter);
            said.Invoke("warm");
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 1000; ++i)
                said.Invoke("text");
            long allocated = GC.GetAllocatedBytesForCurrentThread() - before;
            Assert.AreEqual(0L, allocated);
            Assert.AreEqual(4004, count);
        }

        [Test]
        public void ARaiseOfAValueToTypedListenersAllocatesNothing()
        {
            var moved = new TavixEvent<Vector2>();
            float sum = 0f;
            TavixAction<Vector2> adder = value => sum += value.y;
            for (int i = 0; i < 4; ++i)
                moved.AddListener(adder);
            moved.Invoke(Vector2.zero);
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 1000; ++i)
                moved.Invoke(new Vector2(0f, 1f));
            long allocated = GC.GetAllocatedBytesForCurrentThread() - before;
            Assert.AreEqual(0L, allocated);
            Assert.AreEqual(4000f, sum);
        }
    }
}
