#!/usr/bin/env bash
# Installs from Debian's archive what building, running and testing the updater needs.
#   tools/install-deps.sh build     the Linux program's build alone
#   tools/install-deps.sh native    the Linux program and its tests
#   tools/install-deps.sh windows   also the Windows cross build and Wine
#   tools/install-deps.sh release   also the packaging, signing and checking of a release
# Run as root on Debian 12; packages already there are not fetched again.
set -euo pipefail

# dpkg-dev: the build takes Debian's hardening flags from dpkg-buildflags.
build=(cmake ninja-build g++ pkg-config dpkg-dev
       libpng-dev libjpeg-dev zlib1g-dev libfreetype-dev fontconfig fonts-dejavu-core
       libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
       libutfcpp-dev libgtest-dev libbenchmark-dev ccache python3)
# xwayland, kwin-wayland: GNOME's and KDE's Wayland sessions for the keyboard scenarios; the
# recommends that every package here goes without would bring much of KDE Plasma for kwin-wayland.
native=("${build[@]}" clang-format
        xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick tesseract-ocr clang libclang-rt-14-dev
        fluxbox openbox mutter xfwm4 icewm metacity dbus xwayland kwin-wayland)
# locales: the sources of the locales in which the Wine scenarios run Windows in other code pages.
# fonts-wine: Wine's own fonts, for the Wine prefixes (tests/lib/wine-session.sh).
# python3-apt: Debian's version order, by which tools/build-mingw-deps.sh takes the newest source.
windows=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
         icoutils wine64 fonts-wine procps googletest locales python3-apt)
# python3-debian: the Debian package data that the third-party tools read (tools/third-party.py).
release=(zip unzip osslsigncode openssl lintian desktop-file-utils gnupg python3-jsonschema devscripts python3-debian)

mode=${1:-native}
wanted=("${native[@]}")
case $mode in
    build) wanted=("${build[@]}") ;;
    windows) wanted+=("${windows[@]}") ;;
    release) wanted+=("${windows[@]}" "${release[@]}") ;;
    native) ;;
    *) echo "install-deps: unknown set $mode: build, native, windows or release" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
# The release test takes the bill of materials' JSON schema from the npm registry (Debian has
# none); any npm serves, a Node.js installation's own included.
[ "$mode" = release ] && ! command -v npm > /dev/null && missing+=(npm)

# The Windows build compiles libpng and libjpeg from Debian's source packages, so apt needs
# the source entries beside the binary ones: the same archives, only of the other type.
sources_added=no
if [ "$mode" != native ] && [ "$mode" != build ] && ! grep -Eqs '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
            > /etc/apt/sources.list.d/rx47-debian-src.sources
    else
        sed -n 's/^deb \(.*bookworm.*\)$/deb-src \1/p' /etc/apt/sources.list \
            > /etc/apt/sources.list.d/rx47-debian-src.list
    fi
    sources_added=yes
fi

if [ ${#missing[@]} -gt 0 ] || [ $sources_added = yes ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
