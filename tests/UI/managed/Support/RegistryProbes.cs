using System;
using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // A queueable element that writes "name call" into a shared record; what
    // it does inside a phase or a completion is set by the test.
    public class RecordingElement : ICanvasElement
    {
        readonly string m_Name;
        readonly List<string> m_Record;
        readonly Transform m_Transform;

        public Action<CanvasUpdate> onRebuild;
        public bool throwInLayoutComplete;
        public bool destroyed;

        public RecordingElement(string name, Transform transform, List<string> record)
        {
            m_Name = name;
            m_Transform = transform;
            m_Record = record;
        }

        public void Rebuild(CanvasUpdate executing)
        {
            m_Record.Add(m_Name + " " + executing);
            if (onRebuild != null)
                onRebuild(executing);
        }

        public Transform transform
        {
            get { return m_Transform; }
        }

        public void LayoutComplete()
        {
            m_Record.Add(m_Name + " LayoutComplete");
            if (throwInLayoutComplete)
                throw new InvalidOperationException("LayoutComplete of " + m_Name);
        }

        public void GraphicUpdateComplete()
        {
            m_Record.Add(m_Name + " GraphicUpdateComplete");
        }

        public bool IsDestroyed()
        {
            return destroyed;
        }

        public override string ToString()
        {
            return m_Name;
        }
    }

    // An element that is an engine object; it can destroy another game
    // object in its Prelayout.
    public class ElementBehaviour : MonoBehaviour, ICanvasElement
    {
        public List<string> record;
        public GameObject destroyInPrelayout;

        public void Rebuild(CanvasUpdate executing)
        {
            record.Add(name + " " + executing);
            if (executing == CanvasUpdate.Prelayout && destroyInPrelayout != null)
                DestroyImmediate(destroyInPrelayout);
        }

        public void LayoutComplete()
        {
            record.Add("LayoutComplete");
        }

        public void GraphicUpdateComplete()
        {
        }

        public bool IsDestroyed()
        {
            return this == null;
        }
    }
}
