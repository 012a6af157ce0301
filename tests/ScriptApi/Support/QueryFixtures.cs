// Script classes for the component query tests (ComponentQueryTests.cpp).
using System;
using System.Collections.Generic;

namespace TavixEngine.Tests
{
    public interface IPingable
    {
    }

    public class PlainScript : MonoBehaviour
    {
    }

    public class PingableScript : MonoBehaviour, IPingable
    {
    }

    // An IPingable that is no component.
    public class PingableValue : IPingable
    {
    }

    public static class QueryLists
    {
        public static List<Component> NewComponentList(int capacity) { return new List<Component>(capacity); }
        public static List<IPingable> NewPingableList() { return new List<IPingable>(); }
        public static int Capacity(List<Component> list) { return list.Capacity; }

        // Adds an IPingable that is no component: the list's item array must
        // be of the list's own element class.
        public static string AddValue(List<IPingable> list)
        {
            try
            {
                list.Add(new PingableValue());
                return "added " + list.Count;
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }
    }
}
