using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // The stream of one state synchronisation: native code sets m_Ptr to the
    // packer of the current pass and clears it afterwards. One Serialize
    // reads or writes, by the packer's direction.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class BitStream
    {
        // The native record's address, read by every bound member.
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        const float kDefaultMaxDelta = 1E-05f;

        public void Serialize(ref bool value)
        {
            int number = value ? 1 : 0;
            Serializeb(ref number);
            value = number != 0;
        }

        public void Serialize(ref char value)
        {
            Serializec(ref value);
        }

        public void Serialize(ref short value)
        {
            Serializes(ref value);
        }

        public void Serialize(ref int value)
        {
            Serializei(ref value);
        }

        public void Serialize(ref float value)
        {
            Serializef(ref value, kDefaultMaxDelta);
        }

        public void Serialize(ref float value, float maxDelta)
        {
            Serializef(ref value, maxDelta);
        }

        public void Serialize(ref Quaternion value)
        {
            INTERNAL_CALL_Serializeq(this, ref value, kDefaultMaxDelta);
        }

        public void Serialize(ref Quaternion value, float maxDelta)
        {
            INTERNAL_CALL_Serializeq(this, ref value, maxDelta);
        }

        public void Serialize(ref Vector3 value)
        {
            INTERNAL_CALL_Serializev(this, ref value, kDefaultMaxDelta);
        }

        public void Serialize(ref Vector3 value, float maxDelta)
        {
            INTERNAL_CALL_Serializev(this, ref value, maxDelta);
        }

        public void Serialize(ref NetworkPlayer value)
        {
            int index = value.index;
            Serializei(ref index);
            value.index = index;
        }

        public void Serialize(ref NetworkViewID viewID)
        {
            INTERNAL_CALL_Serializen(this, ref viewID);
        }
    }
}
