using System;
using System.Collections.Generic;
using TavixEngine.Serialization;

namespace TavixEngine.Events
{
    // An event's serialized calls, in stored order.
    [Serializable]
    internal class SerializedCallGroup
    {
        [FormerlySerializedAs("m_Listeners")]
        [SerializeField]
        internal List<SerializedCall> m_Entries = new List<SerializedCall>();

        // Appends a listener call for every callable entry that yields one;
        // the others are left out silently.
        public void BuildCalls(ListenerCallList calls, TavixEventBase owner)
        {
            foreach (SerializedCall entry in m_Entries)
            {
                if (entry == null || !entry.IsCallable())
                    continue;
                BaseListenerCall call = entry.CreateListenerCall(owner);
                if (call != null)
                    calls.AddPersistentCall(call);
            }
        }
    }
}
