using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // A network-wide view identifier: level prefix, ID, type (1 for a view
    // saved in a scene). Every operation but the hash is native.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct NetworkViewID
    {
#pragma warning disable 649
        int a;
        int b;
        int c;
#pragma warning restore 649

        public static NetworkViewID unassigned
        {
            get
            {
                NetworkViewID value;
                INTERNAL_get_unassigned(out value);
                return value;
            }
        }

        public bool isMine
        {
            get { return INTERNAL_CALL_Internal_IsMine(ref this); }
        }

        public NetworkPlayer owner
        {
            get
            {
                NetworkPlayer player = new NetworkPlayer();
                INTERNAL_CALL_Internal_GetOwner(ref this, out player);
                return player;
            }
        }

        public override string ToString()
        {
            return INTERNAL_CALL_Internal_GetString(ref this);
        }

        public static bool operator ==(NetworkViewID lhs, NetworkViewID rhs)
        {
            return INTERNAL_CALL_Internal_Compare(ref lhs, ref rhs);
        }

        public static bool operator !=(NetworkViewID lhs, NetworkViewID rhs)
        {
            return !INTERNAL_CALL_Internal_Compare(ref lhs, ref rhs);
        }

        public override bool Equals(object other)
        {
            if (!(other is NetworkViewID))
                return false;
            NetworkViewID rhs = (NetworkViewID)other;
            return INTERNAL_CALL_Internal_Compare(ref this, ref rhs);
        }

        public override int GetHashCode()
        {
            return a ^ b ^ c;
        }
    }
}
