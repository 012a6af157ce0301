namespace TavixEngine.UI
{
    // The used flag every event data object carries: a receiver marks the
    // event used, the module that sent it reads the flag afterwards.
    public abstract class UsableEventData
    {
        bool m_Used;

        public virtual void ClearUsed()
        {
            m_Used = false;
        }

        public virtual void MarkUsed()
        {
            m_Used = true;
        }

        public virtual bool IsUsed()
        {
            return m_Used;
        }
    }
}
