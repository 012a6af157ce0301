using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // A connected peer, by its player index in the network manager: -1 is
    // the unassigned player, -2 the server as reached through the proxy.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct NetworkPlayer
    {
        internal int index;

        public NetworkPlayer(string ip, int port)
        {
            Debug.LogError("A NetworkPlayer cannot be made from an address and a port; use the players the network gives.");
            index = 0;
        }

        bool IsThisPeer
        {
            get { return index == Internal_GetPlayerIndex(); }
        }

        public string ipAddress
        {
            get { return IsThisPeer ? Internal_GetLocalIP() : Internal_GetIPAddress(index); }
        }

        public int port
        {
            get { return IsThisPeer ? Internal_GetLocalPort() : Internal_GetPort(index); }
        }

        public string guid
        {
            get { return IsThisPeer ? Internal_GetLocalGUID() : Internal_GetGUID(index); }
        }

        public string externalIP
        {
            get { return Internal_GetExternalIP(); }
        }

        public int externalPort
        {
            get { return Internal_GetExternalPort(); }
        }

        public static NetworkPlayer unassigned
        {
            get
            {
                NetworkPlayer player;
                player.index = -1;
                return player;
            }
        }

        public static bool operator ==(NetworkPlayer lhs, NetworkPlayer rhs)
        {
            return lhs.index == rhs.index;
        }

        public static bool operator !=(NetworkPlayer lhs, NetworkPlayer rhs)
        {
            return lhs.index != rhs.index;
        }

        public override bool Equals(object other)
        {
            if (!(other is NetworkPlayer))
                return false;
            return ((NetworkPlayer)other).index == index;
        }

        public override int GetHashCode()
        {
            return index.GetHashCode();
        }

        public override string ToString()
        {
            return index.ToString();
        }
    }
}
