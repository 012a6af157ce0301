using System;
using System.Collections.Generic;
using TavixEngine.Events;

namespace TavixEngine.Tests
{
    // A script's event field (of a non-generic event class, as stored event
    // fields are), and the layout an older build stored it in: the event's
    // serialized calls under their former field names.
    public class EventHolder
    {
        public FloatEvent changed = new FloatEvent();
    }

    [Serializable]
    public class FloatEvent : TavixEvent<float>
    {
    }

    public class FormerEventHolder
    {
        public FormerEvent changed;
    }

    [Serializable]
    public class FormerEvent
    {
        public FormerCallGroup m_PersistentListeners;
        public string m_EventTypeName;
    }

    [Serializable]
    public class FormerCallGroup
    {
        public List<FormerCall> m_Listeners;
    }

    [Serializable]
    public class FormerCall
    {
        public Object instance;
        public string methodName;
        public int mode;
        public FormerCallArguments arguments;
        public bool enabled;
    }

    [Serializable]
    public class FormerCallArguments
    {
        public Object objectArgument;
        public string objectArgumentAssemblyTypeName;
        public int intArgument;
        public float floatArgument;
        public string stringArgument;
        public bool m_BoolArgument;
    }
}
