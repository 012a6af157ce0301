using System;
using System.Runtime.InteropServices;

namespace TavixEngine
{
    // What a state synchronisation or an RPC tells of its message: the time
    // stamp (seconds), the sending player and the view.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct NetworkMessageInfo
    {
#pragma warning disable 649
        double m_TimeStamp;
        NetworkPlayer m_Sender;
        NetworkViewID m_ViewID;
#pragma warning restore 649

        public double timestamp
        {
            get { return m_TimeStamp; }
        }

        public NetworkPlayer sender
        {
            get { return m_Sender; }
        }

        public NetworkView networkView
        {
            get
            {
                if (m_ViewID == NetworkViewID.unassigned)
                {
                    Debug.LogError("No NetworkView is assigned to this NetworkMessageInfo object.");
                    return NullNetworkView();
                }
                return NetworkView.Find(m_ViewID);
            }
        }
    }
}
