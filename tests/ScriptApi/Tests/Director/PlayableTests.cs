using System;
using System.Collections.Generic;
using TavixEngine.Experimental.Director;

namespace TavixEngine.Tests
{
    public class PlayableTests
    {
        [Test]
        public void UniqueIdsCountUpByOneAcrossAllPlayables()
        {
            int first = Playable.GenerateUniqueId();
            Assert.AreEqual(first + 1, Playable.GenerateUniqueId());
            var playable = new Playable();
            Assert.AreEqual(first + 2, playable.GetHashCode(), "the constructor takes the next id");
            playable.Dispose();
        }

        [Test]
        public void APlayableWithoutEnginePlayableEqualsNullAndIsFalse()
        {
            var empty = new Playable(false);
            Assert.IsTrue(empty == null);
            Assert.IsFalse(empty != null);
            Assert.IsFalse(empty);
            Assert.IsTrue(empty.Equals(null));
            Assert.IsTrue(empty.Equals("not a playable"));

            var live = new Playable();
            Assert.IsTrue(live);
            Assert.IsFalse(live == empty);
            live.Dispose();
            Assert.IsTrue(live == null, "a disposed playable equals null");
        }

        [Test]
        public void TwoHandlesOfOneEnginePlayableCompareEqual()
        {
            var a = new Playable();
            var b = new Playable(false);
            b.m_Ptr = a.m_Ptr;
            Assert.IsTrue(a == b);
            Assert.IsTrue(a.Equals(b));
            Assert.AreNotEqual(a.GetHashCode(), b.GetHashCode(), "hash codes are the ids");
            b.m_Ptr = IntPtr.Zero;
            a.Dispose();
        }

        [Test]
        public void ConnectWithoutPortsAppendsAnInputOfWeightOne()
        {
            var source = new Playable();
            var target = new Playable();
            Assert.IsTrue(Playable.Connect(source, target));
            Assert.AreEqual(1, target.inputCount);
            Assert.AreEqual(1, source.outputCount);
            Assert.AreEqual(1.0f, target.GetInputWeight(0));
            Assert.AreSame(source, target.GetInput(0));
            Assert.AreSame(target, source.GetOutput(0));
            Assert.AreEqual(1, target.GetInputs().Length);
            Assert.IsTrue(target.SetInputWeight(0, 0.5f));
            Assert.AreEqual(0.5f, target.GetInputWeight(0));
            source.Dispose();
            target.Dispose();
        }

        [Test]
        public void ArgumentChecksRaiseBeforeNativeCodeRuns()
        {
            var target = new Playable();
            Assert.Throws<IndexOutOfRangeException>(() => Playable.Disconnect(target, -1), "-1 is no input here");
            Assert.Throws<IndexOutOfRangeException>(() => target.GetInputWeight(0));
            Assert.Throws<NullReferenceException>(() => Playable.Connect(null, target));
            Assert.Throws<NullReferenceException>(() => Playable.Connect(new Playable(false), target));
            Assert.Throws<NullReferenceException>(() => Playable.Disconnect(null, 0));
            var source = new Playable();
            Assert.Throws<NullReferenceException>(() => Playable.Connect(source, null));
            Assert.Throws<IndexOutOfRangeException>(() => Playable.Connect(source, target, 0, -1),
                                                   "the source port is checked against the source's inputs");
            source.Dispose();
            target.Dispose();
        }

        [Test]
        public void GetInputsIntoAListKeepsOnlyTheCurrentInputs()
        {
            var parent = new Playable();
            var child = new Playable();
            Playable.Connect(child, parent);
            var list = new List<Playable> { new Playable(false), new Playable(false) };
            parent.GetInputs(list);
            Assert.AreEqual(1, list.Count);
            Assert.AreSame(child, list[0]);
            parent.GetOutputs(list);
            Assert.AreEqual(1, list.Count);
            Assert.IsTrue((object)list[0] == null, "a free output reads as null");
            Assert.Throws<ArgumentException>(() => parent.GetInputs(null));
            child.Dispose();
            parent.Dispose();
        }

        [Test]
        public void CallsOnAReleasedPlayableRaiseGetRef()
        {
            var playable = new Playable();
            playable.Dispose();
            var thrown = Assert.Throws<NullReferenceException>(() => { double t = playable.time; });
            Assert.AreEqual("GetRef", thrown.Message);
            Assert.Throws<NullReferenceException>(() => playable.ClearInputs());
            playable.Dispose();  // a second release is harmless
        }

        [Test]
        public void SetTimeAndStateStopAtAClassWithCallbacksButWithoutTheirOwn()
        {
            var recorder = new RecordsTimeAndState();
            var plain = new NoPlayableCallbacks();
            Playable.Connect(recorder, plain);
            plain.time = 2.0;
            plain.state = PlayState.Paused;
            Assert.AreEqual("SetTime 2 SetState Paused", CallLog.Take(), "no callbacks: passed to the inputs");

            var processOnly = new OnlyProcessFrame();
            Playable.Disconnect(plain, 0);
            Playable.Connect(recorder, processOnly);
            processOnly.time = 3.0;
            processOnly.state = PlayState.Playing;
            Assert.AreEqual("", CallLog.Take(), "an entry without OnSetTime ends the call");
            Assert.AreEqual(PlayState.Playing, processOnly.state, "the state is stored first");
            Assert.AreEqual(PlayState.Paused, recorder.state);
            recorder.Dispose();
            plain.Dispose();
            processOnly.Dispose();
        }
    }
}
