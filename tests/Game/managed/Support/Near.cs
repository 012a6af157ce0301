namespace TavixEngine.Tests
{
    // Float and vector comparisons within a tolerance, naming both values.
    public static class Near
    {
        public static void Equal(float expected, float actual, float tolerance, string note)
        {
            if (!(System.Math.Abs(expected - actual) <= tolerance))
                Assert.Fail(string.Format("{0}: expected {1:R}, was {2:R}", note, expected, actual));
        }

        public static void Equal(Vector3 expected, Vector3 actual, float tolerance, string note)
        {
            Equal(expected.x, actual.x, tolerance, note + " x");
            Equal(expected.y, actual.y, tolerance, note + " y");
            Equal(expected.z, actual.z, tolerance, note + " z");
        }
    }
}
