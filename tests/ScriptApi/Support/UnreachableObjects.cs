using System;
using System.Threading;

namespace TavixEngine.Tests
{
    // Objects for the tests of what a collection frees. The collector scans
    // stacks conservatively: an object a test made on its own thread may stay
    // reachable from a stale slot of that thread's stack through any number
    // of collections, depending on what ran before (a test passes alone and
    // fails on a repeat). What make creates on a thread that has ended is
    // reachable from no stack, only from what make stored.
    public static class UnreachableObjects
    {
        public static void MakeOnEndedThread(Action make)
        {
            Exception failure = null;
            var maker = new Thread(() => {
                try
                {
                    make();
                }
                catch (Exception exception)
                {
                    failure = exception;
                }
            });
            maker.Start();
            maker.Join();
            if (failure != null)
                throw new InvalidOperationException("making the objects failed: " + failure.Message, failure);
        }
    }
}
