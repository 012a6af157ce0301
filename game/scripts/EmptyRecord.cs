// A record without data or behaviour.
public class EmptyRecord
{
    public EmptyRecord()
    {
    }
}
