using System;

namespace TavixEngine.Events
{
    // An event's snapshot calls that are exactly its arity's plain call
    // (null where a call needs the raise's argument array: fixed-argument
    // calls, calls of other types), prepared once per snapshot rebuild, so a
    // raise calls their delegates without a virtual call, a check or a cast
    // per listener. The raise reads the fields itself: a method call here
    // would cost each listener a generic lookup in shared code.
    internal struct PreparedCalls<TCall> where TCall : BaseListenerCall
    {
        internal TCall[] calls;
        // The snapshot version the calls were prepared from; a rebuilt
        // snapshot never has version 0, so a fresh struct is stale.
        internal int version;

        // In place while large enough, like the snapshot.
        internal void Prepare(ListenerCallList list)
        {
            int count = list.snapshotCount;
            if (calls == null || calls.Length < count)
                calls = new TCall[Math.Max(count, calls == null ? 0 : calls.Length * 2)];
            BaseListenerCall[] snapshot = list.snapshot;
            for (int i = 0; i < count; ++i)
                calls[i] = snapshot[i].GetType() == typeof(TCall) ? (TCall)snapshot[i] : null;
            Array.Clear(calls, count, calls.Length - count);
            version = list.snapshotVersion;
        }
    }
}
