#!/usr/bin/env python3
"""Compiles files byte for byte into a program, as JUCE's binary-data generator does, in a form
that code written for it reads unchanged: a header that declares each file's bytes as
`const char* <name>` with `const int <name>Size`, and `getNamedResource`, which finds a file's
bytes by that name through the generator's own hash of it (31 * hash + each byte, read as a
signed char); one source file per input file, the first with the lookup. A name is the file's
name with every character but letters, digits and underscores made an underscore.

    embed_data.py <namespace> <header name> <output folder> <input file>...
"""
import pathlib
import re
import sys

BYTES_PER_LINE = 40


def identifier(file_name):
    name = re.sub(r"[^A-Za-z0-9_]", "_", file_name)
    return "_" + name if name[0].isdigit() else name


def name_hash(name):
    value = 0
    for byte in name.encode("utf-8"):
        signed = byte - 256 if byte > 127 else byte
        value = (31 * value + signed) & 0xFFFFFFFF
    return value


def data_literal(data):
    lines = []
    for start in range(0, len(data), BYTES_PER_LINE):
        lines.append(",".join(str(byte) for byte in data[start:start + BYTES_PER_LINE]))
    return ",\n".join(lines)


def main(namespace, header, folder, inputs):
    folder = pathlib.Path(folder)
    files = [pathlib.Path(name) for name in inputs]
    names = [identifier(path.name) for path in files]
    if len(set(names)) != len(names) or len(set(map(name_hash, names))) != len(names):
        sys.exit("embed_data: two input files would share a name: " + " ".join(names))

    contents = [path.read_bytes() for path in files]
    declarations = "".join(f"    extern const char* {name};\n    const int {name}Size = {len(data)};\n\n"
                           for name, data in zip(names, contents))
    (folder / header).write_text(f"""// Made by cmake/scripts/embed_data.py from {", ".join(path.name for path in files)}.

#pragma once

namespace {namespace}
{{
{declarations}    // The bytes of the file of that name, their number in dataSizeInBytes; nullptr and 0 for
    // a name that no file has. Found by the name's hash alone, as JUCE's lookup does.
    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}}
""")

    for index, (path, name, data) in enumerate(zip(files, names, contents)):
        source = f"""// Made by cmake/scripts/embed_data.py from {path.name}.

#include "{header}"

namespace {namespace}
{{
    // A zero after the last byte, as JUCE's generator puts one: text reads as a C string.
    static const unsigned char bytes[] = {{
{data_literal(data)}, 0 }};

    const char* {name} = (const char*) bytes;
"""
        if index == 0:
            cases = "".join(f"            case 0x{name_hash(other):08x}u: dataSizeInBytes = {len(other_data)}; return {other};\n"
                            for other, other_data in zip(names, contents))
            source += f"""
    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
    {{
        unsigned int hash = 0;

        if (resourceNameUTF8 != nullptr)
            while (*resourceNameUTF8 != 0)
                hash = 31 * hash + (unsigned int) *resourceNameUTF8++;

        switch (hash)
        {{
{cases}            default:
                break;
        }}

        dataSizeInBytes = 0;
        return nullptr;
    }}
"""
        source += "}\n"
        (folder / f"BinaryData{index + 1}.cpp").write_text(source)


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:])
