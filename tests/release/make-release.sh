#!/usr/bin/env bash
# Makes the release (tools/release.sh) once from the commit's tarball in a folder of its own, for
# the checkers of tests/release/checks/, one CTest stage each: unsigned, as the test machines have
# no certificate of the maker's, and accepting the security lag that the builds' own refusal
# names, as a maker would after reading it. Beside it, what the checkers compare it with: its
# packages made a second time from its builds and the inventory of its builds. Last, it records
# the commit and the builds it was made of, which release-current.sh holds the release to.
#   tests/release/make-release.sh
# Needs the test command's builds (build/linux, build/windows), made with SOURCE_DATE_EPOCH at
# the commit's time as the test command sets it.
set -euo pipefail
# shellcheck source=tests/release/checks/release-lib.sh
source "$(dirname "$0")/checks/release-lib.sh"

for needed in "$deps/lib/libpng.a" "$built_exe" "$built_linux"; do
    [ -e "$needed" ] || { echo "no $needed: the test command's builds come first" >&2; exit 1; }
done

# gpg, the schema validator and the packaging checks.
tools/install-deps.sh release

rm -rf "$release_folder"
mkdir -p "$first" "$again"

# What the test command's builds hold, which the security lag and the notices are checked against.
/usr/bin/python3 tools/third-party.py inventory --windows-build "$repo/$windows_build" --linux-build "$repo/$native_build" \
    --linux-program "$built_linux" --output "$again/inventory.json"
/usr/bin/python3 tools/third-party.py lag --inventory "$again/inventory.json" --output "$again/builds-lag.json" \
    > "$again/builds-lag.out" 2> "$again/builds-lag.err" || lag_to_accept "$again/builds-lag.err" > "$first/accept-lag" || true
read_accept_lag

echo "== the release"
tools/release.sh --work "$work" --dist "$dist" --mingw-deps "$deps" --unsigned "${accept_lag[@]}" | tee "$first.log"
echo "the packages made again from the release's builds"
tools/release.sh --work "$work" --dist "$again/dist" --pack-only --unsigned "${accept_lag[@]}" > "$again/pack-only.log" 2>&1 \
    || { tail -n 40 "$again/pack-only.log"; exit 1; }

# The zip and the Debian package unpacked, for the checkers that look into them.
mkdir -p "$unpacked/zip" "$unpacked/deb"
unzip -q "$dist/$zip" -d "$unpacked/zip"
dpkg-deb -x "$dist/$deb" "$unpacked/deb"

release_stamp > "$made"
echo "release made: $name, of $(git rev-parse --short HEAD)"
