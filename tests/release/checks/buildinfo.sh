#!/usr/bin/env bash
# The build record: the commit and its date, the SHA-256 of every package and of both programs,
# the build's tools and libraries at their installed versions, and JUCE's tree, from which the
# builds compiled JUCE, in place of any Debian package of it.
# shellcheck source=tests/release/checks/release-lib.sh
source "$(dirname "$0")/release-lib.sh"

echo "build record"
for package in g++-mingw-w64-x86-64-posix cmake binutils-mingw-w64-x86-64 libxinerama-dev \
               libxrandr-dev libxcursor-dev libxext-dev libxrender-dev libfreetype-dev mingw-w64-x86-64-dev; do
    check "the build record has $package at its installed version" \
        grep -Eqx "$(ere " $package (= $(dpkg-query -W -f='${Version}' "$package"))"),?" "$dist/$buildinfo"
done
check "... JUCE's tree at its version and commit, and the SHA-256 of upstream's archive of it" grep -Fqx \
    " third_party/JUCE (= $(juce_fact version)) commit $(juce_fact commit) $(juce_fact archive.name) sha256 $(juce_fact archive.sha256)" \
    <(sed -n '/^Built-From-Tree:$/,/^[^ ]/p' "$dist/$buildinfo")
check "... and no Debian package of JUCE" fails grep -Eq "^ juce[a-z-]* \(=" "$dist/$buildinfo"
check "... the commit and the build date" grep -qzx \
    "Format: 1.0.Source: $name.Version: $version.Commit: $(git rev-parse HEAD).Build-Architecture: amd64.Build-Date: $(date -u -R -d "@$(git log -1 --format=%ct HEAD)").*" "$dist/$buildinfo"
for file in "$zip" "$deb" "$tarball" "$third_party_source"; do
    check "... the SHA-256 of $file" grep -qx " $(sha256sum < "$dist/$file" | cut -c 1-64) $(stat -c %s "$dist/$file") $file" "$dist/$buildinfo"
done
check "... and of both programs" bash -c 'grep -qx " $(sha256sum < "$1" | cut -c 1-64) $(stat -c %s "$1") VorlanRX47Updater.exe" "$3" &&
    grep -qx " $(sha256sum < "$2" | cut -c 1-64) $(stat -c %s "$2") VorlanRX47Updater" "$3"' _ "$exe" "$root/usr/bin/VorlanRX47Updater" "$dist/$buildinfo"

release_checker_end
