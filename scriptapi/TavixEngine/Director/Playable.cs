using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace TavixEngine.Experimental.Director
{
    // The script handle of a node of the director's playable graph. A
    // playable owns one engine playable from construction until Dispose or
    // finalisation; afterwards it compares equal to null. Subclasses may
    // override the four callbacks, which the director calls on the nodes of
    // bound trees.
    [StructLayout(LayoutKind.Sequential)]
    public partial class Playable : IDisposable
    {
        // The engine playable's address, written by native code.
        internal IntPtr m_Ptr;
        internal int m_Id;

        public Playable() : this(true)
        {
        }

        internal Playable(bool createEnginePlayable)
        {
            m_Ptr = IntPtr.Zero;
            m_Id = GenerateUniqueId();
            if (createEnginePlayable)
                InstantiateEnginePlayable();
        }

        // The compiler runs the base finaliser in a finally block, so it
        // runs even when the release raised.
        ~Playable()
        {
            ReleaseEnginePlayable();
            m_Ptr = IntPtr.Zero;
        }

        public void Dispose()
        {
            ReleaseEnginePlayable();
            m_Ptr = IntPtr.Zero;
            GC.SuppressFinalize(this);
        }

        public static bool Connect(Playable source, Playable target)
        {
            return Connect(source, target, -1, -1);
        }

        public static bool Connect(Playable source, Playable target, int sourceOutputPort, int targetInputPort)
        {
            if (!CheckNotNull(source, "source"))
                return false;
            if ((object)source != null && !source.CheckInputIndex(sourceOutputPort, true))
                return false;
            if ((object)target == null)
                throw new NullReferenceException(PlayableTexts.NullPrefix + "target" + PlayableTexts.NullSuffix);
            if (!target.CheckInputIndex(targetInputPort, true))
                return false;
            return ConnectInternal(source, target, sourceOutputPort, targetInputPort);
        }

        public static void Disconnect(Playable target, int inputPort)
        {
            if (!CheckNotNull(target, "target"))
                return;
            if (!target.CheckInputIndex(inputPort))
                return;
            DisconnectInternal(target, inputPort);
        }

        public float GetInputWeight(int inputIndex)
        {
            CheckInputIndex(inputIndex);
            return GetInputWeightInternal(inputIndex);
        }

        public bool SetInputWeight(int inputIndex, float weight)
        {
            CheckInputIndex(inputIndex);
            return SetInputWeightInternal(inputIndex, weight);
        }

        public void GetInputs(List<Playable> inputList)
        {
            if (inputList != null)
                inputList.Clear();
            GetInputsInternal(inputList);
        }

        public void GetOutputs(List<Playable> outputList)
        {
            if (outputList != null)
                outputList.Clear();
            GetOutputsInternal(outputList);
        }

        // The callbacks the director calls; empty here.
        public virtual void PrepareFrame(FrameData info) {}
        public virtual void ProcessFrame(FrameData info, object playerData) {}
        public virtual void OnSetTime(float localTime) {}
        public virtual void OnSetPlayState(PlayState newState) {}

        internal static bool HasEnginePlayable(Playable playable)
        {
            return playable.m_Ptr != IntPtr.Zero;
        }

        internal static bool Compare(Playable a, Playable b)
        {
            bool aNull = (object)a == null || !HasEnginePlayable(a);
            bool bNull = (object)b == null || !HasEnginePlayable(b);
            if (aNull && bNull)
                return true;
            if (aNull || bNull)
                return false;
            return a.GetUniqueIDInternal() == b.GetUniqueIDInternal();
        }

        internal static bool CheckNotNull(Playable playable, string argumentName)
        {
            if (Compare(playable, null))
                throw new NullReferenceException(PlayableTexts.NullPrefix + argumentName + PlayableTexts.NullSuffix);
            return true;
        }

        internal bool CheckInputIndex(int index)
        {
            return CheckInputIndex(index, false);
        }

        internal bool CheckInputIndex(int index, bool anyAllowed)
        {
            if (index == -1 && anyAllowed)
                return true;
            if (index < 0)
                throw new IndexOutOfRangeException(PlayableTexts.NegativeIndex);
            Playable[] inputs = GetInputs();
            if (index >= inputs.Length)
                throw new IndexOutOfRangeException(PlayableTexts.IndexPrefix + index + PlayableTexts.IndexMiddle +
                                                   inputs.Length + PlayableTexts.IndexSuffix);
            return true;
        }

        public static bool operator ==(Playable x, Playable y)
        {
            return Compare(x, y);
        }

        public static bool operator !=(Playable x, Playable y)
        {
            return !Compare(x, y);
        }

        public static implicit operator bool(Playable exists)
        {
            return !Compare(exists, null);
        }

        public override bool Equals(object p)
        {
            return Compare(this, p as Playable);
        }

        public override int GetHashCode()
        {
            return m_Id;
        }
    }

    internal static class PlayableTexts
    {
        public const string NullPrefix = "The playable ";
        public const string NullSuffix = " is null or has no engine playable.";
        public const string NegativeIndex = "A playable's input index cannot be negative.";
        public const string IndexPrefix = "Input index ";
        public const string IndexMiddle = " is out of range: the playable has ";
        public const string IndexSuffix = " inputs.";
    }
}
