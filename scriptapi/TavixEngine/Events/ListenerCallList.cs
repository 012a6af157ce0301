using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;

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
        // The snapshot: the first m_SnapshotCount elements (an array, read
        // without a call per element on the raise's path).
        BaseListenerCall[] m_Snapshot = new BaseListenerCall[0];
        int m_SnapshotCount;
        bool m_SnapshotDirty = true;
        // Counts the rebuilds: a typed raise's prepared calls follow it.
        int m_SnapshotVersion;

        internal BaseListenerCall[] snapshot { get { return m_Snapshot; } }
        internal int snapshotCount { get { return m_SnapshotCount; } }
        internal int snapshotVersion { get { return m_SnapshotVersion; } }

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

        // Rewritten in place while it is large enough, so a raise that is
        // running goes on over the rebuilt snapshot by index.
        void RebuildSnapshot()
        {
            int count = m_BuiltCalls.Count + m_AddedCalls.Count;
            if (m_Snapshot.Length < count)
                m_Snapshot = new BaseListenerCall[Math.Max(count, m_Snapshot.Length * 2)];
            m_BuiltCalls.CopyTo(m_Snapshot, 0);
            m_AddedCalls.CopyTo(m_Snapshot, m_BuiltCalls.Count);
            Array.Clear(m_Snapshot, count, m_SnapshotCount > count ? m_SnapshotCount - count : 0);
            m_SnapshotCount = count;
            m_SnapshotDirty = false;
            // Never 0, the version of calls not yet prepared.
            if (++m_SnapshotVersion == 0)
                m_SnapshotVersion = 1;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal void PrepareSnapshot()
        {
            if (m_SnapshotDirty)
                RebuildSnapshot();
        }

        // Listeners' exceptions end the raise and reach the raiser.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void Invoke(object[] args)
        {
            if (m_SnapshotDirty)
                RebuildSnapshot();
            for (int i = 0; i < m_SnapshotCount; ++i)
                m_Snapshot[i].Invoke(args);
        }
    }
}
