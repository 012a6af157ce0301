using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;

namespace TavixEngine.Json
{
    // Turns script objects the writer does not know into JSON trees: dates,
    // GUIDs, URIs and enumerations by fixed forms, other objects by their
    // public readable members, through reflection cached per type.
    public class ReflectionJsonStrategy
    {
        static readonly Type[] EmptyTypes = new Type[0];
        static readonly Type[] ArrayConstructorParameterTypes = new Type[] { typeof(int) };
        static readonly string[] Iso8601Format = new string[]
        {
            ScriptApiTexts.JsonDateFormat, ScriptApiTexts.JsonDateFormatSeconds, ScriptApiTexts.JsonDateFormatOffset,
        };

        internal ThreadSafeCache<Type, ConstructorDelegate> ConstructorCache;
        internal ThreadSafeCache<Type, IDictionary<string, GetDelegate>> GetCache;
        internal ThreadSafeCache<Type, IDictionary<string, KeyValuePair<Type, SetDelegate>>> SetCache;

        public ReflectionJsonStrategy()
        {
            ConstructorCache = new ThreadSafeCache<Type, ConstructorDelegate>(ConstructorDelegateFactory);
            GetCache = new ThreadSafeCache<Type, IDictionary<string, GetDelegate>>(GetterValueFactory);
            SetCache = new ThreadSafeCache<Type, IDictionary<string, KeyValuePair<Type, SetDelegate>>>(SetterValueFactory);
        }

        protected virtual string MapMemberName(string memberName)
        {
            return memberName;
        }

        protected virtual ConstructorDelegate ConstructorDelegateFactory(Type key)
        {
            return ReflectionUtilities.GetConstructorByReflection(key, key.IsArray ? ArrayConstructorParameterTypes : EmptyTypes);
        }

        protected virtual IDictionary<string, GetDelegate> GetterValueFactory(Type type)
        {
            var result = new Dictionary<string, GetDelegate>();
            const BindingFlags all = BindingFlags.Instance | BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic;
            foreach (PropertyInfo property in type.GetProperties(all))
            {
                if (!property.CanRead)
                    continue;
                MethodInfo getter = property.GetGetMethod(true);
                if (getter == null || getter.IsStatic || !getter.IsPublic || getter.GetParameters().Length != 0)
                    continue;
                result[MapMemberName(property.Name)] = ReflectionUtilities.GetGetMethodByReflection(property);
            }
            foreach (FieldInfo field in type.GetFields(all))
            {
                if (field.IsStatic || !field.IsPublic)
                    continue;
                result[MapMemberName(field.Name)] = ReflectionUtilities.GetGetMethodByReflection(field);
            }
            return result;
        }

        protected virtual IDictionary<string, KeyValuePair<Type, SetDelegate>> SetterValueFactory(Type type)
        {
            var result = new Dictionary<string, KeyValuePair<Type, SetDelegate>>();
            const BindingFlags all = BindingFlags.Instance | BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic;
            foreach (PropertyInfo property in type.GetProperties(all))
            {
                if (!property.CanWrite)
                    continue;
                MethodInfo setter = property.GetSetMethod(true);
                if (setter == null || setter.IsStatic || !setter.IsPublic)
                    continue;
                result[MapMemberName(property.Name)] = new KeyValuePair<Type, SetDelegate>(
                    property.PropertyType, ReflectionUtilities.GetSetMethodByReflection(property));
            }
            foreach (FieldInfo field in type.GetFields(all))
            {
                if (field.IsInitOnly || field.IsStatic || !field.IsPublic)
                    continue;
                result[MapMemberName(field.Name)] = new KeyValuePair<Type, SetDelegate>(
                    field.FieldType, ReflectionUtilities.GetSetMethodByReflection(field));
            }
            return result;
        }

        protected virtual object WriteEnumValue(Enum p)
        {
            return Convert.ToDouble(p, CultureInfo.InvariantCulture);
        }

        protected virtual bool TryConvertKnownType(object input, out object output)
        {
            output = null;
            if (input == null)
                return false;
            if (input is DateTime)
                output = ((DateTime)input).ToUniversalTime().ToString(Iso8601Format[0], CultureInfo.InvariantCulture);
            else if (input is DateTimeOffset)
                output = ((DateTimeOffset)input).ToUniversalTime().ToString(Iso8601Format[0], CultureInfo.InvariantCulture);
            else if (input is Guid)
                output = ((Guid)input).ToString("D");
            else if (input is Uri)
                output = input.ToString();
            else if (input is Enum)
                output = WriteEnumValue((Enum)input);
            else
                return false;
            return true;
        }

        protected virtual bool TryConvertByMembers(object input, out object output)
        {
            if (input == null)
                throw new ArgumentNullException("input");
            output = null;
            Type type = input.GetType();
            if (type.FullName == null)
                return false;
            var map = new JsonValueMap();
            foreach (KeyValuePair<string, GetDelegate> getter in GetCache.Get(type))
                if (getter.Value != null)
                    map.Add(MapMemberName(getter.Key), getter.Value(input));
            output = map;
            return true;
        }

        public virtual bool TryConvertObject(object input, out object output)
        {
            return TryConvertKnownType(input, out output) || TryConvertByMembers(input, out output);
        }
    }
}
