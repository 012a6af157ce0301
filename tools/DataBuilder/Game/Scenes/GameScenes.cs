using System;
using System.Collections.Generic;
using System.Reflection;
using TavixEngine;

namespace TavixGameScenes
{
    // The entry points the data builder calls, each once per build in this
    // order: Scripts (a script asset per behaviour class of the shipped
    // assemblies), Resources (the prefabs the scripts load by path or
    // instantiate), then Scene for each build index.
    public static class GameScenes
    {
        public static void Scripts(int unused)
        {
            Assembly[] assemblies = {
                typeof(TavixEngine.UI.Image).Assembly, typeof(TweenComponent).Assembly,
                typeof(FingerDetector).Assembly, typeof(GameFlow).Assembly };
            var classes = new List<Type>();
            foreach (Assembly assembly in assemblies)
            {
                foreach (Type type in assembly.GetTypes())
                {
                    if (type.IsClass && !type.IsAbstract && !type.ContainsGenericParameters &&
                        typeof(MonoBehaviour).IsAssignableFrom(type))
                        classes.Add(type);
                }
            }
            classes.Sort((a, b) => string.CompareOrdinal(a.FullName, b.FullName));
            foreach (Type type in classes)
                GameBuild.AddScript(type);
        }

        public static void Resources(int unused)
        {
            Prefabs.Build();
        }

        public static void Scene(int index)
        {
            switch (index)
            {
            case 0:
                TitleScene.Build();
                break;
            case 1:
                PlayScenes.BuildFirstPlayScene();
                break;
            default:
                Levels.Build(index);
                break;
            }
        }
    }
}
