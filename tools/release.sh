#!/usr/bin/env bash
# Makes the release of the checked-out commit in dist/: the Windows zip (program, licence, user
# guide), the Debian package, the source tarball and SHA256SUMS over the three. Everything is
# built from the source tarball itself, in fresh build folders, so the packages are what that
# source gives: two releases of the same commit are byte for byte the same wherever and
# whenever they are made. The user guide's pictures are screenshots of the released program,
# taken by the end-to-end scenarios under Wine.
#
#   tools/release.sh [--dist DIR] [--work DIR] [--mingw-deps DIR] [--cert FILE --key FILE]
#
#   --dist DIR        where the packages go (dist/)
#   --work DIR        the build folder, emptied first (build/release/)
#   --mingw-deps DIR  cross-built libpng and libjpeg to take instead of building them again
#   --cert, --key     sign the Windows program with this certificate and key; also taken from
#                     RX47_SIGN_CERT and RX47_SIGN_KEY (see tools/sign-exe.sh for the password
#                     and a time-stamping server)
# RX47_MAKER_WEB_ADDRESS in the environment: the maker's web address (a host name) for the
# updater's link, instead of the default that leads to no real site.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/build-folders.sh
source tools/build-folders.sh
repo=$PWD

dist=$repo/dist work=$repo/build/release mingw_deps=""
while [ $# -gt 0 ]; do
    case $1 in
        --dist) dist=$(realpath -m "$2"); shift 2 ;;
        --work) work=$(realpath -m "$2"); shift 2 ;;
        --mingw-deps) mingw_deps=$(realpath "$2"); shift 2 ;;
        --cert) RX47_SIGN_CERT=$(realpath "$2"); export RX47_SIGN_CERT; shift 2 ;;
        --key) RX47_SIGN_KEY=$(realpath "$2"); export RX47_SIGN_KEY; shift 2 ;;
        *) echo "usage: tools/release.sh [--dist DIR] [--work DIR] [--mingw-deps DIR] [--cert FILE --key FILE]" >&2; exit 2 ;;
    esac
done

# What ends up in the packages must not depend on who builds them, where, or when.
umask 022
export TZ=UTC LC_ALL=C.UTF-8
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH

version=$(git show HEAD:CMakeLists.txt | sed -n 's/^project(VorlanRX47Updater VERSION \([0-9.]*\).*/\1/p')
[ -n "$version" ] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }
name=VorlanRX47Updater-$version
[ -z "$(git status --porcelain --untracked-files=no)" ] \
    || echo "The work tree has uncommitted changes: they are not in this release of $(git rev-parse --short HEAD)."

step() { printf '%s %s\n' "$(date +%T)" "$*"; }
# quietly <log> <command...>: the command's output goes to the log, shown when it fails.
quietly() {
    local log=$1
    shift
    "$@" > "$log" 2>&1 || { tail -n 60 "$log" >&2; echo "release: failed: $*" >&2; exit 1; }
}

tools/install-deps.sh release

step "source of $(git rev-parse --short HEAD) into $work"
rm -rf "$work"
mkdir -p "$work/logs"
git archive --format=tar --prefix="$name/" HEAD | gzip -9 -n > "$work/$name-source.tar.gz"
tar -xzf "$work/$name-source.tar.gz" -C "$work"
source=$work/$name

if [ -n "$mingw_deps" ]; then
    mkdir -p "$source/$windows_build"
    cp -a "$mingw_deps" "$source/$windows_build/deps"
fi

settings=()
[ -n "${RX47_MAKER_WEB_ADDRESS:-}" ] && settings+=("-DRX47_MAKER_WEB_ADDRESS=$RX47_MAKER_WEB_ADDRESS")

# The native build comes first: its icon tool serves the cross build too.
step "Linux program"
linux=$work/linux
guide=$work/User-Guide.html
quietly "$work/logs/linux.log" cmake -S "$source" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF "-DRX47_USER_GUIDE=$guide" "${settings[@]}"
quietly "$work/logs/linux.log" cmake --build "$linux"

step "Windows program"
quietly "$work/logs/windows.log" "$source/tools/build-windows.sh" "-DRX47_ICON_IMAGES=$linux/icon-images" "${settings[@]}"
exe=$source/$windows_build/VorlanRX47Updater.exe

step "end-to-end scenarios for the user guide's pictures"
quietly "$work/logs/e2e.log" "$source/tests/e2e/run-e2e.sh" success no-instrument no-cmd request-ignored drive-stays
python3 "$source/tools/make-user-guide.py" "$source/docs/User-Guide.html" \
    "$source/$windows_build/test-artifacts/e2e" "$version" "$guide"

step "Debian package"
quietly "$work/logs/cpack.log" cpack -B "$linux/package" --config "$linux/CPackConfig.cmake"

step "Windows zip"
zipped=$work/zip/$name
mkdir -p "$zipped"
if [ -n "${RX47_SIGN_CERT:-}" ] || [ -n "${RX47_SIGN_KEY:-}" ]; then
    # The signature names the page that the program's link opens.
    RX47_SIGN_INFO_URL="https://$(sed -n 's/^RX47_MAKER_WEB_ADDRESS:STRING=//p' "$linux/CMakeCache.txt")/" \
        "$source/tools/sign-exe.sh" "$exe" "$zipped/VorlanRX47Updater.exe"
    echo "The Windows program is signed."
else
    cp "$exe" "$zipped/VorlanRX47Updater.exe"
    echo "Unsigned release: give --cert and --key (or RX47_SIGN_CERT and RX47_SIGN_KEY) to sign the Windows program."
fi
cp "$source/LICENSE" "$zipped/LICENSE.txt"
cp "$guide" "$zipped/User-Guide.html"
chmod 644 "$zipped"/*
touch -h -d "@$SOURCE_DATE_EPOCH" "$zipped"/* "$zipped"
rm -f "$work/$name-win64.zip"
(cd "$work/zip" && zip -X -q "$work/$name-win64.zip" "$name/" \
    "$name/VorlanRX47Updater.exe" "$name/LICENSE.txt" "$name/User-Guide.html")

rm -rf "$dist"
mkdir -p "$dist"
mv "$work/$name-win64.zip" "$work/$name-source.tar.gz" "$dist/"
mv "$linux"/package/*.deb "$dist/"
(cd "$dist" && sha256sum -- *.zip *.deb *.tar.gz > SHA256SUMS)

step "release in $dist:"
find "$dist" -type f -printf '  %s  %f\n' | sort -k 2
