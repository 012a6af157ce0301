using System;

namespace TavixEngine
{
    // Told before a script's fields are written and after they are read.
    public interface ISerializationCallbackReceiver
    {
        void OnBeforeSerialize();
        void OnAfterDeserialize();
    }
}
