using System;
using System.Collections.Generic;
using System.Reflection;

namespace TavixEngine.Events
{
    // An event's calls: those built from its serialized calls, then those
    // added at run time. A raise walks a snapshot of both, rebuilt (in place)
    // on the first raise after any change, so listeners may add or remove
    // listeners while a raise runs.
    internal class ListenerCallList
    {
        readonly List<BaseListenerCall> m_BuiltCalls = new List<BaseListenerCall>();
        readonly List<BaseListenerCall> m_AddedCalls = new List<BaseListenerCall>();
        readonly List<BaseListenerCall> m_Snapshot = new List<BaseListenerCall>();
        bool m_SnapshotDirty = true;

        public void AddPersistentCall(BaseListenerCall call)
        {
            m_BuiltCalls.Add(call);
            m_SnapshotDirty = true;
        }

        public void AddRuntimeCall(BaseListenerCall call)
        {
            m_AddedCalls.Add(call);
            m_SnapshotDirty = true;
        }

        public void ClearPersistentCalls()
        {
            m_BuiltCalls.Clear();
            m_SnapshotDirty = true;
        }

        // Removes every run-time call bound to this target object and method,
        // however often it was added; built calls stay.
        public void RemoveListener(object target, MethodInfo method)
        {
            m_AddedCalls.RemoveAll(call => call.Matches(target, method));
            m_SnapshotDirty = true;
        }

        // Listeners' exceptions end the raise and reach the raiser.
        public void Invoke(object[] args)
        {
            if (m_SnapshotDirty)
            {
                m_Snapshot.Clear();
                m_Snapshot.AddRange(m_BuiltCalls);
                m_Snapshot.AddRange(m_AddedCalls);
                m_SnapshotDirty = false;
            }
            for (int i = 0; i < m_Snapshot.Count; ++i)
                m_Snapshot[i].Invoke(args);
        }
    }
}
