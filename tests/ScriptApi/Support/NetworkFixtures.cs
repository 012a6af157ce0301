// Script classes for the network view tests (NetworkScriptTests.cpp): RPC
// receivers of every supported parameter kind and a script that packs its
// state, each recording what it received in NetworkLog.
using System;
using System.Globalization;
using System.Text;

namespace TavixEngine.Tests
{
    public static class NetworkLog
    {
        static string s_Calls = "";

        public static void Add(string call)
        {
            s_Calls = s_Calls.Length == 0 ? call : s_Calls + "|" + call;
        }

        public static string Take()
        {
            string calls = s_Calls;
            s_Calls = "";
            return calls;
        }

        internal static string F(float value)
        {
            return value.ToString(CultureInfo.InvariantCulture);
        }
    }

    public class RpcReceiver : MonoBehaviour
    {
        [RPC]
        void Hit(int value, string text, NetworkMessageInfo info)
        {
            NetworkView view = GetComponent<NetworkView>();
            NetworkLog.Add(name + " Hit " + value + " " + text + " from " + info.sender + " at " +
                           info.timestamp.ToString(CultureInfo.InvariantCulture) + " view " +
                           (info.networkView == view ? "own" : "other"));
        }

        [RPC]
        void Kinds(bool flag, float amount, Vector3 point, Quaternion turn, NetworkPlayer player, NetworkViewID id,
                   int[] numbers, byte[] bytes, Vector3[] points)
        {
            StringBuilder text = new StringBuilder(name + " Kinds " + flag + " " + NetworkLog.F(amount) + " " +
                                                   NetworkLog.F(point.y) + " " + NetworkLog.F(turn.w) + " " + player +
                                                   " " + id + " [");
            foreach (int number in numbers)
                text.Append(number).Append(',');
            text.Append("] " + bytes.Length + " " + NetworkLog.F(points[1].z));
            NetworkLog.Add(text.ToString());
        }

        [RPC]
        void Texts(string[] texts)
        {
            NetworkLog.Add(name + " Texts");
        }

        public void Plain(int value)
        {
            NetworkLog.Add(name + " Plain");
        }
    }

    // A second receiver behind the first: takes what the first refuses.
    public class SpareReceiver : MonoBehaviour
    {
        [RPC]
        void Spare(int value)
        {
            NetworkLog.Add(name + " Spare " + value);
        }
    }

    public class StateScript : MonoBehaviour
    {
        public bool flag;
        public int number;
        public float amount;
        public Vector3 point;
        public string text = "";
        public static BitStream kept;

        public void Set(bool newFlag, int newNumber, float newAmount, string newText)
        {
            flag = newFlag;
            number = newNumber;
            amount = newAmount;
            text = newText;
        }

        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
        {
            stream.Serialize(ref flag);
            stream.Serialize(ref number);
            stream.Serialize(ref amount);
            stream.Serialize(ref point);
            stream.Serialize(ref text);
            kept = stream;
            NetworkLog.Add(name + (stream.isReading ? " read " : " wrote ") + flag + " " + number + " " +
                           NetworkLog.F(amount) + " " + NetworkLog.F(point.x) + " " + text);
        }

        // What using the stream kept from the last call raises.
        public static string UseKeptStream()
        {
            try
            {
                int value = 0;
                kept.Serialize(ref value);
                return "no exception";
            }
            catch (NullReferenceException exception)
            {
                return exception.Message;
            }
        }
    }

    // Calls a test makes on a stream the native side hands in.
    public static class StreamProbe
    {
        public static bool RoundBool(BitStream stream, bool value)
        {
            stream.Serialize(ref value);
            return value;
        }

        public static int NativeBool(BitStream stream, int value)
        {
            stream.Serializeb(ref value);
            return value;
        }

        public static Vector3 DefaultDelta(BitStream stream, Vector3 value)
        {
            stream.Serialize(ref value);
            return value;
        }
    }
}
