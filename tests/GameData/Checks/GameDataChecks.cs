using System;
using System.Collections;
using System.Reflection;
using System.Text;
using TavixEngine;
using TavixEngine.Events;
using TavixEngine.UI;

// Checks of a data set's objects read back, called by the data set tests
// (tests/GameData): each answers "" or one line per fault.
public static class GameDataChecks
{
    const BindingFlags kFields = BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.Public;

    static object Field(object target, string name)
    {
        for (Type type = target.GetType(); type != null; type = type.BaseType)
        {
            FieldInfo info = type.GetField(name, kFields | BindingFlags.DeclaredOnly);
            if (info != null)
                return info.GetValue(target);
        }
        return null;
    }

    // Every stored call of every button names a live target and a public
    // method of it that takes what the call's mode passes.
    public static string CheckButtonCalls(GameObject[] objects)
    {
        var faults = new StringBuilder();
        foreach (GameObject gameObject in objects)
        {
            foreach (Button button in gameObject.GetComponents<Button>())
            {
                object group = Field(button.onClick, "m_SerializedCalls");
                IList entries = group != null ? (IList)Field(group, "m_Entries") : null;
                if (entries == null || entries.Count == 0)
                {
                    faults.AppendLine(gameObject.name + ": a button without a call");
                    continue;
                }
                foreach (object entry in entries)
                {
                    string fault = CheckCall(entry);
                    if (fault != null)
                        faults.AppendLine(gameObject.name + ": " + fault);
                }
            }
        }
        return faults.ToString();
    }

    static string CheckCall(object entry)
    {
        var target = Field(entry, "m_Target") as TavixEngine.Object;
        var method = Field(entry, "m_MethodName") as string;
        var mode = (SerializedCallMode)Field(entry, "m_Mode");
        object arguments = Field(entry, "m_Arguments");
        if (target == null)
            return "a call without a target (" + method + ")";
        Type[] parameters;
        switch (mode)
        {
        case SerializedCallMode.Void:
            parameters = Type.EmptyTypes;
            break;
        case SerializedCallMode.String:
            parameters = new[] { typeof(string) };
            break;
        case SerializedCallMode.Bool:
            parameters = new[] { typeof(bool) };
            break;
        case SerializedCallMode.Object:
            var argument = Field(arguments, "m_ObjectArgument") as TavixEngine.Object;
            if (argument == null)
                return method + ": a call without its object argument";
            parameters = new[] { argument.GetType() };
            break;
        default:
            return method + ": a call of mode " + mode;
        }
        MethodInfo found = target.GetType().GetMethod(method, BindingFlags.Instance | BindingFlags.Public, null,
                                                      parameters, null);
        if (found == null)
            return "no public method " + target.GetType().Name + "." + method + " takes the call's argument";
        return null;
    }
}
