namespace TavixEngine.Tests
{
    public class EventFormerNameTests
    {
        // One stored call in the former layout.
        static void Call(StoredBytes b, int targetID, string method, int mode, float floatArgument, bool enabled)
        {
            b.Reference(targetID).String(method).Int(mode);
            b.Reference(0).String("").Int(0).Float(floatArgument).String("").Byte(0);
            b.Byte((byte)(enabled ? 1 : 0));
        }

        // The field is of a non-generic event class: the script-field
        // serializer leaves fields of generic class types out (a field
        // declared TavixEvent<float> itself is not stored at all).
        [Test]
        public void AnEventStoredUnderItsFormerNamesLoadsThroughTheVersionedReadAndRaises()
        {
            EventRecorder r = EventRecorder.Make("r");
            var b = new StoredBytes();
            b.Int(3);
            Call(b, r.GetInstanceID(), "TakeFloat", 0, 0f, true);     // from the event
            Call(b, r.GetInstanceID(), "TakeFloat", 4, 0.75f, true);  // its stored float
            Call(b, r.GetInstanceID(), "Ping", 1, 0f, false);         // off
            b.String("stored type name");
            var holder = new EventHolder();
            Assert.AreEqual(1, ScriptFieldLayoutProbe.ReadWithLayoutOf(holder, new FormerEventHolder(), b.ToArray(),
                                                                       false, false));
            holder.changed.Invoke(2.5f);
            Assert.AreEqual("r.float:2.5 r.float:0.75", CallLog.Take());
        }
    }
}
