#!/usr/bin/env bash
# The third-party notices: the zip's and the package's are those made from the test command's
# builds; they name every library that the programs show to hold, and JUCE as the upstream release
# that the tree holds; the Windows program imports only Windows' own libraries; and the notices
# stand alone, with the words that the licences ask for.
# shellcheck source=tests/release/checks/release-lib.sh
source "$(dirname "$0")/release-lib.sh"

echo "third-party notices"
for program in windows linux; do
    /usr/bin/python3 tools/third-party.py notices --inventory "$again/inventory.json" --program $program --name "$name" \
        --firmware resources/VorlanRX47.uf2 --output "$again/$program.txt"
done
check "the zip's notices are those of the test command's Windows build" cmp "$notices" "$again/windows.txt"
check "the package's notices are those of its Linux build" cmp <(zcat "$root/$doc/THIRD-PARTY-NOTICES.txt.gz") "$again/linux.txt"
# What the programs show to hold (the evidence tables of release-lib.sh).
strings -a "$exe" > "$again/windows.strings"
x86_64-w64-mingw32-objdump -x "$exe" > "$again/exe.objdump"
strings -a "$built_linux" > "$again/linux.strings"
ninja -C "$repo/$windows_build" -t deps > "$again/windows.deps"
ninja -C "$repo/$native_build" -t deps > "$again/linux.deps"
for program in windows linux; do
    if [ $program = windows ]; then listed=$notices; else listed=$again/linux.txt; fi
    rows_name=${program}_evidence[@]
    for row in "${!rows_name}"; do
        evidence=${row%|*} source=$(trim "${row##*|}")
        read -r kind pattern <<< "$evidence"
        check "the $program program shows /$pattern/ ($kind), and its notices name $source" \
            bash -c 'grep -Eq -- "$1" "$2" && grep -qx -- "$3" <(sed -En "s/^ *[0-9]+\. .*, (Debian source package|upstream source) ([^ ]+) .*/\2/p" "$4")' \
            _ "$pattern" "$again/$program.$kind" "$source" "$listed"
    done
done
juce_version=$(juce_fact version)
check "JUCE's record names the version that the tree's own header states ($juce_version)" grep -Eq \
    "^project\(JUCE VERSION $(ere "$juce_version") " third_party/JUCE/CMakeLists.txt
for program in windows linux; do
    check "... and the $program program says it is built on JUCE $juce_version" grep -Eq "JUCE v$(ere "$juce_version")\b" "$again/$program.strings"
done
check "the Windows program imports only Windows' own libraries, so everything else is linked in" \
    bash -c '! grep -i "DLL Name:" "$1" | grep -Eiv "(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|imm32|shlwapi|rpcrt4|ws2_32|msvcrt|uuid|wsock32|wininet|version|winmm|dxgi|dwmapi|msimg32|setupapi|winspool\.drv|api-ms-win-[a-z0-9-]+)\.dll"' _ "$again/exe.objdump"
check "the IJG's sentence is in the notices" grep -qx "This software is based in part on the work of the Independent JPEG Group." "$notices"
# JUCE's modules under the licences that their headers state.
for row in "juce_core: ISC" "juce_events: ISC" "juce_data_structures: GPL-3.0-only" "juce_graphics: GPL-3.0-only" \
           "juce_gui_basics: GPL-3.0-only"; do
    check "... and JUCE's $row" grep -qx "  $row, Copyright 2022, Raw Material Software Limited" "$notices"
done
for licence in ZPL-2.1 "Files: mingw-w64-libraries/winpthreads/\*" "libpng-2.0" "Zlib" "GCC-exception-3.1"; do
    check "... and a notice under $licence" grep -q -- "$licence" "$notices"
done
for program_notices in "$notices" "$again/linux.txt"; do
    check "the notices ($(basename "$program_notices")) stand alone: no path on a Debian system" \
        fails grep -Eq "/usr/share/(common-licenses|doc)/" "$program_notices"
done
# The notices' own words, checked as a lawyer would: | what must be there (grep -E, one line)
notices_words=(
  "the GPL's text, which the copyright files refer to              | GNU GENERAL PUBLIC LICENSE$"
  "libpng's own licence text                                       | PNG Reference Library License version 2"
  "libstdc++ as GCC 12.2.0                                         | ^ *[0-9]+\. libstdc\+\+ \(GCC\) 12\.2\.0, Debian source package gcc-mingw-w64 "
  "libgcc as GCC 12.2.0                                            | ^ *[0-9]+\. libgcc \(GCC\) 12\.2\.0, Debian source package gcc-mingw-w64 "
  "libssp, the stack protector's runtime, as GCC 12.2.0            | ^ *[0-9]+\. libssp \(GCC\) 12\.2\.0, Debian source package gcc-mingw-w64 "
  "the GCC Runtime Library Exception's text                        | GCC RUNTIME LIBRARY EXCEPTION"
  "JUCE as upstream's 7.0.12 from the tree, ISC and GPL-3.0-only   | ^ *[0-9]+\. JUCE 7\.0\.12, upstream source third_party/JUCE in the program's source tarball, tag 7\.0\.12, commit $(juce_fact commit): GPL-3\.0-only AND ISC$"
  "JUCE's archive and its SHA-256                                  | ^  as the archive JUCE-7\.0\.12\.tar\.xz \(SHA-256 $(juce_fact archive.sha256)\)$"
  "the GUI modules taken under the GPL v3                          | ^The modules that JUCE offers under its own licence or the GPL v3 are used here under the GPL v3"
  "the firmware, as its maker states it                            | $(ere "$(python3 tools/firmware_statement.py check resources/VorlanRX47.uf2)")"
)
for row in "${notices_words[@]}"; do
    check "the Windows notices have $(trim "${row%%|*}")" grep -Eq -- "$(trim "${row#*|}")" "$notices"
done
for module in juce_core juce_events; do
    check "... and JUCE's own notice of $module word for word" python3 -c 'import re, sys
notice = re.match(r"\s*(/\*.*?\*/)", open(sys.argv[1]).read(), re.S)[1]
assert notice in open(sys.argv[2]).read()' "third_party/JUCE/modules/$module/$module.h" "$notices"
done
for program_notices in "$notices" "$again/linux.txt"; do
    check "the notices ($(basename "$program_notices")) hold JUCE's LICENSE.md in full" python3 -c 'import sys
assert open(sys.argv[1]).read().strip() in open(sys.argv[2]).read()' third_party/JUCE/LICENSE.md "$program_notices"
    check "... and each local change to JUCE's tree with its reason" python3 -c 'import json, sys
text = open(sys.argv[1]).read()
for patch in json.load(open("third_party/JUCE.json"))["patches"]:
    assert "Changed here: " + ", ".join(patch["files"]) + ": " + patch["reason"] in text, patch' "$program_notices"
done

release_checker_end
