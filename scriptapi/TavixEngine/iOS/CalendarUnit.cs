namespace TavixEngine.iOS
{
    // The repeat interval of a local notification: the platform calendar's
    // unit flags, passed on unchanged.
    public enum CalendarUnit
    {
        Era = 2,
        Year = 4,
        Month = 8,
        Day = 16,
        Hour = 32,
        Minute = 64,
        Second = 128,
        Week = 256,
        Weekday = 512,
        WeekdayOrdinal = 1024,
        Quarter = 2048,
    }
}
