#!/usr/bin/env python3
"""Generates the internal-call bindings from the committed table.

Inputs (Runtime/Player/InternalCalls/):
  InternalCallTable.txt  one row per internal call:
                         class | method | C# declaration | native function | owner | state
  InternalCallTypes.txt  the value types and enumerations the declarations name:
                         struct | managed type | native type | header
                         enum   | managed type

Outputs (the build's artifacts/generated/common/runtime/):
  InternalCallPrototypes.h      the C++ prototype every native function matches
  InternalCallRegistration.cpp  RegisterAllInternalCalls, in table order, and the
                                table of names the tests read
  InternalCallStubs.cpp         a stub raising TavixException for each row whose
                                state is "stub"
  InternalCallDeclarations.cs   the C# [MethodImpl(InternalCall)] declarations,
                                partial parts of their classes

A file is rewritten only when its text changes. Any inconsistency in the
table stops the build with the row's line number.
"""

import argparse
import os
import re
import sys
from collections import OrderedDict

ENGINE_NAMESPACE = "TavixEngine"

# C# keyword or System type -> (look-up form name, C# spelling, C++ type).
PRIMITIVES = {
    "void": (None, "void", "void"),
    "bool": ("System.Boolean", "bool", "ScriptingBool"),
    "char": ("System.Char", "char", "uint16_t"),
    "byte": ("System.Byte", "byte", "uint8_t"),
    "short": ("System.Int16", "short", "int16_t"),
    "int": ("System.Int32", "int", "int32_t"),
    "uint": ("System.UInt32", "uint", "uint32_t"),
    "long": ("System.Int64", "long", "int64_t"),
    "ulong": ("System.UInt64", "ulong", "uint64_t"),
    "float": ("System.Single", "float", "float"),
    "double": ("System.Double", "double", "double"),
    "IntPtr": ("System.IntPtr", "global::System.IntPtr", "intptr_t"),
    "string": ("System.String", "string", "ScriptingString*"),
    "object": ("System.Object", "object", "ScriptingObject*"),
    "Type": ("System.Type", "global::System.Type", "ScriptingSystemType*"),
    "Exception": ("System.Exception", "global::System.Exception", "ScriptingException*"),
    "Array": ("System.Array", "global::System.Array", "ScriptingArray*"),
    "IEnumerator": ("System.Collections.IEnumerator", "global::System.Collections.IEnumerator", "ScriptingObject*"),
    "IDictionary": ("System.Collections.IDictionary", "global::System.Collections.IDictionary", "ScriptingObject*"),
}

STATES = ("implemented", "stub")
CSHARP_MODIFIERS = ("public", "internal", "protected", "private", "static", "override", "new")
CPP_KEYWORDS = {
    "and", "auto", "bool", "break", "case", "catch", "char", "class", "const", "default", "delete", "do", "double",
    "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int",
    "long", "mutable", "namespace", "new", "not", "operator", "or", "private", "protected", "public", "register",
    "return", "short", "signed", "sizeof", "static", "struct", "switch", "template", "this", "throw", "true", "try",
    "typedef", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "while",
}


class TableError(Exception):
    pass


class TypeInfo:
    def __init__(self, kind, name, native=None, header=None):
        self.kind = kind  # "struct" or "enum"
        self.name = name
        self.native = native
        self.header = header


class Param:
    def __init__(self, passing, type_name, name):
        self.passing = passing  # "", "ref" or "out"
        self.type_name = type_name  # as written, arrays with "[]"
        self.name = name


class Call:
    def __init__(self, line, class_name, method, declaration, native, owner, state):
        self.line = line
        self.class_name = class_name
        self.method = method
        self.declaration = declaration
        self.native = native
        self.owner = owner
        self.state = state
        self.modifiers = []
        self.return_type = None
        self.params = []

    @property
    def is_static(self):
        return "static" in self.modifiers

    @property
    def registered_name(self):
        return "%s.%s::%s" % (ENGINE_NAMESPACE, self.class_name, self.method)


def split_fields(text, count, path, line_number):
    fields = [field.strip() for field in text.split("|")]
    if len(fields) != count:
        raise TableError("%s:%d: %d fields expected, %d found" % (path, line_number, count, len(fields)))
    if any(not field for field in fields):
        raise TableError("%s:%d: an empty field" % (path, line_number))
    return fields


def table_lines(path):
    with open(path, encoding="utf-8") as handle:
        for number, raw in enumerate(handle, 1):
            text = raw.strip()
            if text and not text.startswith("#"):
                yield number, text


def read_types(path):
    types = {}
    for number, text in table_lines(path):
        kind = text.split("|", 1)[0].strip()
        if kind == "struct":
            _, name, native, header = split_fields(text, 4, path, number)
            info = TypeInfo(kind, name, native, header)
        elif kind == "enum":
            _, name = split_fields(text, 2, path, number)
            info = TypeInfo(kind, name)
        else:
            raise TableError("%s:%d: kind must be struct or enum, not %r" % (path, number, kind))
        if name in types or name in PRIMITIVES:
            raise TableError("%s:%d: %s is listed twice" % (path, number, name))
        types[name] = info
    return types


DECLARATION = re.compile(r"^((?:[a-z]+ )*)([A-Za-z_][\w./]*(?:\[\])?) ([A-Za-z_]\w*)\((.*)\)$")
PARAMETER = re.compile(r"^(?:(ref|out) )?([A-Za-z_][\w./]*(?:\[\])?) ([A-Za-z_]\w*)$")
TYPE_NAME = re.compile(r"^[A-Za-z_]\w*(?:[./][A-Za-z_]\w*)*(?:\[\])?$")


def parse_declaration(call, path):
    where = "%s:%d" % (path, call.line)
    match = DECLARATION.match(call.declaration)
    if not match:
        raise TableError("%s: cannot read the declaration %r" % (where, call.declaration))
    modifiers, return_type, name, params = match.groups()
    call.modifiers = modifiers.split()
    for modifier in call.modifiers:
        if modifier not in CSHARP_MODIFIERS:
            raise TableError("%s: unknown modifier %r" % (where, modifier))
    if not any(m in call.modifiers for m in ("public", "internal", "protected", "private")):
        raise TableError("%s: the declaration names no accessibility" % where)
    if name != call.method:
        raise TableError("%s: the declaration names %s, the row %s" % (where, name, call.method))
    call.return_type = return_type
    call.params = []
    if params.strip():
        for text in params.split(","):
            parameter = PARAMETER.match(text.strip())
            if not parameter:
                raise TableError("%s: cannot read the parameter %r" % (where, text.strip()))
            passing, type_name, param_name = parameter.groups()
            call.params.append(Param(passing or "", type_name, param_name))
    names = [p.name for p in call.params]
    if len(set(names)) != len(names):
        raise TableError("%s: two parameters share a name" % where)


def read_calls(path):
    calls = []
    for number, text in table_lines(path):
        class_name, method, declaration, native, owner, state = split_fields(text, 6, path, number)
        call = Call(number, class_name, method, declaration, native, owner, state)
        if state not in STATES:
            raise TableError("%s:%d: state must be one of %s" % (path, number, ", ".join(STATES)))
        if not re.match(r"^[A-Za-z_]\w*$", native):
            raise TableError("%s:%d: %r is not a C++ function name" % (path, number, native))
        parse_declaration(call, path)
        calls.append(call)
    return calls


class Generator:
    def __init__(self, calls, types, table_path):
        self.calls = calls
        self.types = types
        self.table_path = table_path
        self.struct_classes = {name for name, info in types.items() if info.kind == "struct"}

    def fail(self, call, message):
        raise TableError("%s:%d: %s" % (self.table_path, call.line, message))

    # Types -----------------------------------------------------------------
    @staticmethod
    def element_type(type_name):
        return type_name[:-2] if type_name.endswith("[]") else type_name

    def check_type(self, call, type_name):
        if not TYPE_NAME.match(type_name):
            self.fail(call, "%r is not a type name" % type_name)
        element = self.element_type(type_name)
        if element == "void" and type_name != "void":
            self.fail(call, "an array of void")

    def lookup_type(self, type_name):
        element = self.element_type(type_name)
        suffix = "[]" if type_name.endswith("[]") else ""
        if element in PRIMITIVES:
            return PRIMITIVES[element][0] + suffix
        return "%s.%s%s" % (ENGINE_NAMESPACE, element, suffix)

    def csharp_type(self, type_name):
        element = self.element_type(type_name)
        suffix = "[]" if type_name.endswith("[]") else ""
        if element in PRIMITIVES:
            return PRIMITIVES[element][1] + suffix
        return "global::%s.%s%s" % (ENGINE_NAMESPACE, element.replace("/", "."), suffix)

    def native_value_type(self, type_name):
        """The C++ type of a value of this managed type (not through a reference)."""
        if type_name.endswith("[]"):
            return "ScriptingArray*"
        if type_name in PRIMITIVES:
            return PRIMITIVES[type_name][2]
        info = self.types.get(type_name)
        if info is None:
            return "ScriptingObject*"
        if info.kind == "enum":
            return "int32_t"
        return info.native

    def native_param(self, call, param, with_name=True):
        self.check_type(call, param.type_name)
        if param.type_name == "void":
            self.fail(call, "a parameter of type void")
        native = self.native_value_type(param.type_name)
        info = self.types.get(param.type_name)
        if not param.passing and info is not None and info.kind == "struct":
            self.fail(call, "value types cross by reference: %s %s" % (param.type_name, param.name))
        declared = native + "*" if param.passing else native
        return "%s %s" % (declared, self.cpp_name(param.name)) if with_name else declared

    @staticmethod
    def cpp_name(name):
        return name + "_" if name in CPP_KEYWORDS else name

    # Checks ----------------------------------------------------------------
    def check(self):
        seen_names = {}
        seen_natives = {}
        for call in self.calls:
            self.check_type(call, call.return_type)
            for param in call.params:
                self.native_param(call, param)
            if call.registered_name in seen_names:
                self.fail(call, "%s is registered twice (first on line %d)"
                          % (call.registered_name, seen_names[call.registered_name]))
            seen_names[call.registered_name] = call.line
            if call.native in seen_natives:
                self.fail(call, "the native function %s serves two calls (first on line %d)"
                          % (call.native, seen_natives[call.native]))
            seen_natives[call.native] = call.line
            if call.class_name in self.struct_classes and not call.is_static:
                self.fail(call, "an internal call of a value type must be static")
            if "override" in call.modifiers and call.is_static:
                self.fail(call, "a static member cannot override")
            if call.state == "stub" and call.owner.startswith("Runtime/"):
                self.fail(call, "a stub names no implementing folder; its owner is the area expected to build it")
            if call.state == "implemented" and not call.owner.startswith("Runtime/"):
                self.fail(call, "an implemented call names the folder that holds it")
        self.properties()  # checks accessor pairs

    # Signatures ------------------------------------------------------------
    def lookup_form(self, call):
        return "%s(%s)" % (call.registered_name, ",".join(
            self.lookup_type(p.type_name) + ("&" if p.passing else "") for p in call.params))

    def prototype(self, call, with_names=True):
        params = []
        if not call.is_static:
            params.append("ScriptingObject* self" if with_names else "ScriptingObject*")
        params += [self.native_param(call, p, with_names) for p in call.params]
        return "%s %s(%s)" % (self.native_value_type(call.return_type), call.native, ", ".join(params))

    # C# --------------------------------------------------------------------
    @staticmethod
    def property_of(call):
        method = call.method
        if method.startswith("get_") and not call.params:
            return method[4:], "get"
        if method.startswith("set_") and len(call.params) == 1 and not call.params[0].passing \
                and call.return_type == "void":
            return method[4:], "set"
        return None, None

    def properties(self):
        """{(class, property): {"get": call, "set": call}} for get_/set_ accessors."""
        found = OrderedDict()
        for call in self.calls:
            name, accessor = self.property_of(call)
            if name is None:
                if call.method.startswith(("get_", "set_")):
                    self.fail(call, "%s is named as an accessor but is not one" % call.method)
                continue
            entry = found.setdefault((call.class_name, name), {})
            entry[accessor] = call
        for entry in found.values():
            if "get" in entry and "set" in entry:
                getter, setter = entry["get"], entry["set"]
                if getter.return_type != setter.params[0].type_name:
                    self.fail(setter, "the property's getter returns %s" % getter.return_type)
                if getter.modifiers != setter.modifiers:
                    self.fail(setter, "the property's getter is declared %s" % " ".join(getter.modifiers))
        return found

    def csharp(self):
        properties = self.properties()
        by_class = OrderedDict()
        for call in self.calls:
            by_class.setdefault(call.class_name, []).append(call)
        out = [
            "// Generated by tools/generate_internal_calls.py from InternalCallTable.txt. Do not edit.",
            "// The engine assembly's internal calls: each class's part holds the extern",
            "// members whose native functions the engine registers at start-up.",
            "using System.Runtime.CompilerServices;",
            "",
        ]
        attribute = "[MethodImpl(MethodImplOptions.InternalCall), InternalCallWrapper]"
        for class_name, calls in by_class.items():
            namespace, _, short_name = ("%s.%s" % (ENGINE_NAMESPACE, class_name)).rpartition(".")
            kind = "struct" if class_name in self.struct_classes else "class"
            out.append("namespace %s" % namespace)
            out.append("{")
            out.append("    partial %s %s" % (kind, short_name))
            out.append("    {")
            done = set()
            for call in calls:
                name, _ = self.property_of(call)
                if name is not None:
                    if name in done:
                        continue
                    done.add(name)
                    entry = properties[(class_name, name)]
                    first = entry.get("get") or entry.get("set")
                    value_type = first.return_type if "get" in entry else first.params[0].type_name
                    out.append("        %s extern %s %s" % (" ".join(first.modifiers), self.csharp_type(value_type), name))
                    out.append("        {")
                    for accessor in ("get", "set"):
                        if accessor in entry:
                            out.append("            %s %s;" % (attribute, accessor))
                    out.append("        }")
                    continue
                params = ", ".join(
                    ("%s " % p.passing if p.passing else "") + "%s %s" % (self.csharp_type(p.type_name), p.name)
                    for p in call.params)
                out.append("        " + attribute)
                out.append("        %s extern %s %s(%s);" % (" ".join(call.modifiers), self.csharp_type(call.return_type),
                                                           call.method, params))
            out.append("    }")
            out.append("}")
            out.append("")
        return "\n".join(out)

    # C++ -------------------------------------------------------------------
    def headers(self):
        """The headers declaring the value types passed by reference or by value."""
        used = set()
        for call in self.calls:
            for type_name in [call.return_type] + [p.type_name for p in call.params]:
                info = self.types.get(type_name)
                if info is not None and info.kind == "struct":
                    used.add(info.header)
        return sorted(used)

    def prototypes_header(self):
        out = [
            "// Generated by tools/generate_internal_calls.py from InternalCallTable.txt. Do not edit.",
            "// The native function of every internal call. An implementation includes this",
            "// header and defines its function with exactly this prototype; a different",
            "// signature leaves the registration's reference undefined and the link fails.",
            "// Instance calls receive the managed receiver first (self); value types cross",
            "// by address; a bool is one byte, any nonzero value true.",
            "#pragma once",
            "",
            "#include <cstdint>",
            "",
            '#include "Runtime/Mono/ScriptingTypes.h"',
        ]
        out += ['#include "%s"' % header for header in self.headers()]
        out.append("")
        current = None
        for call in self.calls:
            if call.class_name != current:
                current = call.class_name
                out.append("// %s.%s" % (ENGINE_NAMESPACE, current))
            out.append("%s;" % self.prototype(call))
        out.append("")
        return "\n".join(out)

    def registration_source(self):
        out = [
            "// Generated by tools/generate_internal_calls.py from InternalCallTable.txt. Do not edit.",
            '#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"',
            "",
            '#include "Runtime/Mono/ScriptRuntime.h"',
            '#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"',
            "",
            "namespace",
            "{",
            "const InternalCallEntry kInternalCalls[] = {",
        ]
        for call in self.calls:
            out.append('    {"%s", "%s", reinterpret_cast<const void*>(&%s), %s},' % (
                call.registered_name, self.lookup_form(call), call.native,
                "true" if call.state == "implemented" else "false"))
        out += [
            "};",
            "}",
            "",
            "void RegisterAllInternalCalls()",
            "{",
            "    for (const InternalCallEntry& entry : kInternalCalls)",
            "        ScriptingAddInternalCall(entry.name, entry.function);",
            "}",
            "",
            "const InternalCallEntry* GetInternalCalls(int32_t& count)",
            "{",
            "    count = int32_t(sizeof(kInternalCalls) / sizeof(kInternalCalls[0]));",
            "    return kInternalCalls;",
            "}",
            "",
        ]
        return "\n".join(out)

    def stubs_source(self):
        out = [
            "// Generated by tools/generate_internal_calls.py from InternalCallTable.txt. Do not edit.",
            "// The internal calls this build does not implement yet: each raises a",
            "// TavixException naming itself and changes nothing.",
            '#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"',
            '#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"',
            "",
        ]
        for call in self.calls:
            if call.state != "stub":
                continue
            out.append(self.prototype(call, with_names=False))
            out.append("{")
            out.append('    RaiseInternalCallNotImplemented("%s");' % call.registered_name)
            if call.return_type != "void":
                out.append("    return {};")
            out.append("}")
            out.append("")
        return "\n".join(out)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as handle:
            if handle.read() == text:
                return
    except FileNotFoundError:
        pass
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as handle:
        handle.write(text)
    os.replace(temporary, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--table", required=True)
    parser.add_argument("--types", required=True)
    parser.add_argument("--output", required=True, help="the artifacts/generated/common/runtime folder")
    args = parser.parse_args()
    try:
        types = read_types(args.types)
        calls = read_calls(args.table)
        generator = Generator(calls, types, args.table)
        generator.check()
        outputs = {
            "InternalCallPrototypes.h": generator.prototypes_header(),
            "InternalCallRegistration.cpp": generator.registration_source(),
            "InternalCallStubs.cpp": generator.stubs_source(),
            "InternalCallDeclarations.cs": generator.csharp(),
        }
    except TableError as error:
        print("generate_internal_calls: %s" % error, file=sys.stderr)
        return 1
    os.makedirs(args.output, exist_ok=True)
    for name, text in outputs.items():
        write_if_changed(os.path.join(args.output, name), text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
