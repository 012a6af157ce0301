using System;
using System.Collections.Generic;
using System.Reflection;

namespace TavixEngine.Json
{
    // Reflection over script types, as delegates the JSON strategy caches.
    public static class ReflectionUtilities
    {
        public static IEnumerable<ConstructorInfo> GetConstructors(Type type)
        {
            return type.GetConstructors(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic);
        }

        // The first constructor whose parameter types are these, in order.
        public static ConstructorInfo GetConstructorInfo(Type type, params Type[] argsType)
        {
            foreach (ConstructorInfo constructor in GetConstructors(type))
            {
                ParameterInfo[] parameters = constructor.GetParameters();
                if (parameters.Length != argsType.Length)
                    continue;
                bool matches = true;
                for (int i = 0; i < parameters.Length && matches; ++i)
                    matches = parameters[i].ParameterType == argsType[i];
                if (matches)
                    return constructor;
            }
            return null;
        }

        public static ConstructorDelegate GetConstructorByReflection(ConstructorInfo constructorInfo)
        {
            return args => constructorInfo.Invoke(args);
        }

        public static ConstructorDelegate GetConstructorByReflection(Type type, params Type[] argsType)
        {
            ConstructorInfo constructor = GetConstructorInfo(type, argsType);
            return constructor == null ? null : GetConstructorByReflection(constructor);
        }

        public static GetDelegate GetGetMethodByReflection(PropertyInfo propertyInfo)
        {
            MethodInfo getter = propertyInfo.GetGetMethod(true);
            return source => getter.Invoke(source, new object[0]);
        }

        public static GetDelegate GetGetMethodByReflection(FieldInfo fieldInfo)
        {
            return source => fieldInfo.GetValue(source);
        }

        public static SetDelegate GetSetMethodByReflection(PropertyInfo propertyInfo)
        {
            MethodInfo setter = propertyInfo.GetSetMethod(true);
            return (source, value) => setter.Invoke(source, new object[] { value });
        }

        public static SetDelegate GetSetMethodByReflection(FieldInfo fieldInfo)
        {
            return (source, value) => fieldInfo.SetValue(source, value);
        }
    }
}
