#!/usr/bin/env bash
# The source tarball is the commit, no more and no less, with plain permissions.
# shellcheck source=tests/release/checks/release-lib.sh
source "$(dirname "$0")/release-lib.sh"

echo "source tarball"
rm -rf "$unpacked/source"
mkdir -p "$unpacked/source"
tar -xzf "$dist/$tarball" -C "$unpacked/source"
e2e_check "the source tarball holds exactly the commit's files" diff \
    <(cd "$unpacked/source/$name" && find . -type f -o -type l | sed 's|^\./||' | sort) \
    <(git ls-tree -r --name-only HEAD | sort)

e2e_check "... every file 644 or 755, every folder 755" bash -c '! tar -tvzf "$1" | grep -Ev "^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x|lrwxrwxrwx) "' _ "$dist/$tarball"

release_checker_end
