#!/usr/bin/env bash
# The source tarball is the commit, no more and no less, with plain permissions; it carries JUCE's
# tree, the source of the JUCE that the programs hold.
# shellcheck source=tests/release/checks/release-lib.sh
source "$(dirname "$0")/release-lib.sh"

echo "source tarball"
rm -rf "$unpacked/source"
mkdir -p "$unpacked/source"
tar -xzf "$dist/$tarball" -C "$unpacked/source"
check "the source tarball holds exactly the commit's files" diff \
    <(cd "$unpacked/source/$name" && find . -type f -o -type l | sed 's|^\./||' | sort) \
    <(git ls-tree -r --name-only HEAD | sort)

check "... every file 644 or 755, every folder 755" bash -c '! tar -tvzf "$1" | grep -Ev "^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x|lrwxrwxrwx) "' _ "$dist/$tarball"

for file in third_party/JUCE.json third_party/JUCE/LICENSE.md third_party/JUCE/CMakeLists.txt \
            third_party/JUCE/modules/{juce_core,juce_events,juce_data_structures,juce_graphics,juce_gui_basics}/juce_*.cpp; do
    check "... with JUCE's $file" cmp "$unpacked/source/$name/$file" "$file"
done

release_checker_end
