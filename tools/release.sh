#!/usr/bin/env bash
# Makes the release of the checked-out commit in dist/: the Windows zip (program, licence,
# third-party notices, user guide), the Debian package, the source tarball, the Debian source
# packages of the third-party code compiled into the programs, a CycloneDX bill of materials, a
# record of the build environment, SHA256SUMS over all of them and, given an OpenPGP key, its
# signature. Everything is built from the source tarball itself, in fresh build folders, so the
# packages are what that source gives: two releases of the same commit with the same Debian
# packages installed are byte for byte the same wherever and whenever they are made. The user
# guides' pictures are screenshots of the released programs, taken by the end-to-end scenarios:
# the zip's under Wine, the Debian package's (the Linux guide) natively under a window manager.
#
#   tools/release.sh [--dist DIR] [--work DIR] [--mingw-deps DIR] [--cert FILE --key FILE | --unsigned]
#                    [--gpg-key KEY] [--accept-lag SOURCE=VERSION[:ID,...]]... [--pack-only]
#
#   --dist DIR        where the packages go (dist/)
#   --work DIR        the build folder, emptied first (build/release/)
#   --mingw-deps DIR  cross-built libpng and libjpeg to take instead of building them again (they
#                     are built anew all the same when their record differs from what is wanted)
#   --cert, --key     sign the Windows program with this certificate and key; also taken from
#                     RX47_SIGN_CERT and RX47_SIGN_KEY (see tools/sign-exe.sh for the password
#                     and a time-stamping server)
#   --unsigned        make the release with an unsigned Windows program, on purpose: without a
#                     signature SmartScreen warns on every new release and Smart App Control and
#                     S mode do not run the program at all, so a release refuses to leave the
#                     program unsigned unless told so
#   --gpg-key KEY     sign SHA256SUMS with this OpenPGP key of the signer's keyring; also taken
#                     from RX47_GPG_KEY (see tools/sign-sums.sh for a passphrase)
#   --accept-lag SOURCE=VERSION[:ID,...]
#                     ship a library compiled in that is older than the newest VERSION of its
#                     Debian source package that the archive lists (the release refuses such a
#                     lag otherwise): the bill of materials records it with the security
#                     identifiers of VERSION's changelog, or the IDs given here where that
#                     changelog is not to be had, and why the programs are not exposed
#   --pack-only       make the packages again from the builds that a release left in --work
# RX47_MAKER_WEB_ADDRESS in the environment: the maker's web address (a host name) for the
# updater's link, instead of the default that leads to no real site. A signed release needs it.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/build-folders.sh
source tools/build-folders.sh
repo=$PWD

dist=$repo/dist work=$repo/build/release mingw_deps="" pack_only=no accept_lag=() unsigned=no
while [ $# -gt 0 ]; do
    case $1 in
        --dist) dist=$(realpath -m "$2"); shift 2 ;;
        --work) work=$(realpath -m "$2"); shift 2 ;;
        --mingw-deps) mingw_deps=$(realpath "$2"); shift 2 ;;
        --cert) RX47_SIGN_CERT=$(realpath "$2"); export RX47_SIGN_CERT; shift 2 ;;
        --key) RX47_SIGN_KEY=$(realpath "$2"); export RX47_SIGN_KEY; shift 2 ;;
        --gpg-key) RX47_GPG_KEY=$2; shift 2 ;;
        --accept-lag) accept_lag+=(--accept "$2"); shift 2 ;;
        --unsigned) unsigned=yes; shift ;;
        --pack-only) pack_only=yes; shift ;;
        *) echo "usage: tools/release.sh [--dist DIR] [--work DIR] [--mingw-deps DIR] [--cert FILE --key FILE | --unsigned] [--gpg-key KEY] [--accept-lag SOURCE=VERSION[:ID,...]]... [--pack-only]" >&2
           exit 2 ;;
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
deb_name=vorlanrx47updater_${version}_amd64.deb

# A signature vouches for the program's link: it must lead to the maker's own site, never to a
# name reserved for tests and examples (RFC 2606 and 6761), as the default is.
web_address=${RX47_MAKER_WEB_ADDRESS:-$(git grep -h '^set(RX47_MAKER_WEB_ADDRESS ' HEAD -- '*CMakeLists.txt' | sed -n 's/^set(RX47_MAKER_WEB_ADDRESS "\([^"]*\)".*/\1/p')}
[ -n "$web_address" ] || { echo "release: no default of RX47_MAKER_WEB_ADDRESS in the commit's CMake files" >&2; exit 1; }
authenticode=no
[ -n "${RX47_SIGN_CERT:-}${RX47_SIGN_KEY:-}" ] && authenticode=yes
signing=()
[ $authenticode = yes ] && signing+=(Authenticode)
[ -n "${RX47_GPG_KEY:-}" ] && signing+=(OpenPGP)
if [ ${#signing[@]} -gt 0 ] && grep -Eqi '(^|\.)(test|example|invalid|localhost|example\.(com|net|org))$' <<< "$web_address"; then
    echo "release: refused: a release signed with ${signing[*]} must name the maker's own web address, not the reserved $web_address; set RX47_MAKER_WEB_ADDRESS" >&2
    exit 1
fi
if [ $authenticode = no ] && [ $unsigned = no ]; then
    echo "release: refused: the Windows program would be unsigned, which Smart App Control and S mode never run and SmartScreen warns about; give --cert and --key (or RX47_SIGN_CERT and RX47_SIGN_KEY) to sign it, or --unsigned to release it unsigned on purpose" >&2
    exit 1
fi
if [ $authenticode = yes ] && [ $unsigned = yes ]; then
    echo "release: refused: --unsigned with a certificate to sign with; give one or the other" >&2
    exit 1
fi

[ -z "$(git status --porcelain --untracked-files=no)" ] \
    || echo "The work tree has uncommitted changes: they are not in this release of $(git rev-parse --short HEAD)."

step() { printf '%s %s\n' "$(date +%T)" "$*"; }
# quietly <log> <command...>: the command's output goes to the log, shown when it fails.
quietly() {
    local log=$1
    shift
    "$@" >> "$log" 2>&1 || { tail -n 60 "$log" >&2; echo "release: failed: $*" >&2; exit 1; }
}

tools/install-deps.sh release

source=$work/$name
# Beside the Windows build and as deep below the source as the checkout's builds are, so that the
# compiler cache serves both from what the test command's builds compiled (cmake/CompilerCache.cmake).
linux=$source/build/release-linux
guide=$work/User-Guide.html linux_guide=$work/User-Guide-Linux.html
exe=$source/$windows_build/VorlanRX47Updater.exe
notices=$work/notices
# On Debian's own Python, whose python3-debian and python3-apt it reads the package data with.
third_party=(/usr/bin/python3 "$source/tools/third-party.py")

if [ $pack_only = no ]; then
    step "source of $(git rev-parse --short HEAD) into $work"
    rm -rf "$work"
    mkdir -p "$work/logs"
    # Files 644 and folders 755 whatever the umask of whoever committed them.
    git -c tar.umask=0022 archive --format=tar --prefix="$name/" HEAD | gzip -9 -n > "$work/$name-source.tar.gz"
    tar -xzf "$work/$name-source.tar.gz" -C "$work"

    if [ -n "$mingw_deps" ]; then
        mkdir -p "$source/$windows_build"
        cp -a "$mingw_deps" "$source/$windows_build/deps"
    fi

    settings=()
    [ -n "${RX47_MAKER_WEB_ADDRESS:-}" ] && settings+=("-DRX47_MAKER_WEB_ADDRESS=$RX47_MAKER_WEB_ADDRESS")

    # The native build comes first: its icon tool serves the cross build too.
    step "Linux program"
    # CMake describes the build for the third-party tools below.
    "$source/tools/cmake-file-api-query.sh" "$linux"
    quietly "$work/logs/linux.log" cmake -S "$source" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF "-DRX47_USER_GUIDE=$linux_guide" "-DRX47_THIRD_PARTY_NOTICES=$notices/THIRD-PARTY-NOTICES.txt.gz" "${settings[@]}"
    quietly "$work/logs/linux.log" cmake --build "$linux"

    step "Windows program"
    quietly "$work/logs/windows.log" "$source/tools/build-windows.sh" "-DRX47_ICON_IMAGES=$linux/icon-images" "${settings[@]}"

    step "end-to-end scenarios for the user guides' pictures"
    # The Windows program's scenarios beside the Linux program's (the package's guide, from the
    # release's own Linux program under a window manager), each with displays of its own; their
    # pieces are built first, as both build in the one native build folder.
    quietly "$work/logs/e2e.log" "$source/tests/e2e/build-pieces.sh"
    RX47_E2E_PIECES_BUILT=yes RX47_E2E_PROGRAM=$linux/VorlanRX47Updater "$source/tests/e2e/run-linux-e2e.sh" \
        success no-instrument port-refused request-ignored drive-stays > "$work/logs/e2e-linux.log" 2>&1 &
    linux_scenarios=$!
    trap 'kill -TERM "$linux_scenarios" 2> /dev/null || true' EXIT
    RX47_E2E_PIECES_BUILT=yes quietly "$work/logs/e2e.log" "$source/tests/e2e/run-e2e.sh" --lanes 2 \
        success no-instrument no-cmd request-ignored drive-stays
    python3 "$source/tools/make-user-guide.py" "$source/docs/User-Guide.html" \
        "$source/$windows_build/test-artifacts/e2e" "$version" "$source/resources/VorlanRX47.uf2" "$guide"
    wait "$linux_scenarios" \
        || { tail -n 60 "$work/logs/e2e-linux.log" >&2; echo "release: failed: the Linux program's scenarios" >&2; exit 1; }
    trap - EXIT
    python3 "$source/tools/make-user-guide.py" "$source/docs/User-Guide-Linux.html" \
        "$source/$native_build/test-artifacts/e2e" "$version" "$source/resources/VorlanRX47.uf2" "$linux_guide"
fi

step "third-party notices, from what the two programs hold"
rm -rf "$notices" "$work/zip" "$linux/package" "$work/out"
mkdir -p "$notices" "$work/out"
"${third_party[@]}" inventory --windows-build "$source/$windows_build" --linux-build "$linux" \
    --linux-program "$linux/VorlanRX47Updater" --output "$work/inventory.json"
# A library compiled in that is older than the archive's newest stops the release, unless the
# maker accepts it; then the bill of materials records it.
"${third_party[@]}" lag --inventory "$work/inventory.json" --output "$work/lag.json" "${accept_lag[@]}"
firmware=$source/resources/VorlanRX47.uf2
for program in windows linux; do
    "${third_party[@]}" notices --inventory "$work/inventory.json" --program $program --name "$name" --firmware "$firmware" \
        --output "$notices/$program.txt"
done
gzip -9 -n -c "$notices/linux.txt" > "$notices/THIRD-PARTY-NOTICES.txt.gz"

step "Debian package"
quietly "$work/logs/cpack.log" cpack -B "$linux/package" --config "$linux/CPackConfig.cmake"
# CPack knows no Built-Using: the field that names the Debian source packages compiled into the
# program. JUCE is not one: its source is the project's own tree, in the source tarball.
built_using=$(python3 -c 'import json, sys
rows = json.load(open(sys.argv[1]))
print(", ".join(sorted({"%s (= %s)" % (c["source"], c["version"]) for c in rows
                        if "linux" in c["programs"] and c["linking"] == "static" and c["source"]})))' "$work/inventory.json")
unpacked_deb=$work/deb-root
rm -rf "$unpacked_deb"
dpkg-deb -R "$linux/package/$deb_name" "$unpacked_deb"
sed -i "/^Depends:/i Built-Using: $built_using" "$unpacked_deb/DEBIAN/control"
quietly "$work/logs/cpack.log" dpkg-deb --root-owner-group -Zgzip -b "$unpacked_deb" "$work/out/$deb_name"

step "Windows zip"
zipped=$work/zip/$name
mkdir -p "$zipped"
if [ $authenticode = yes ]; then
    # The signature names the page that the program's link opens.
    RX47_SIGN_INFO_URL="https://$(sed -n 's/^RX47_MAKER_WEB_ADDRESS:STRING=//p' "$linux/CMakeCache.txt")/" \
        "$source/tools/sign-exe.sh" "$exe" "$zipped/VorlanRX47Updater.exe"
    echo "The Windows program is signed."
else
    cp "$exe" "$zipped/VorlanRX47Updater.exe"
    echo "Unsigned program, as --unsigned asked: give --cert and --key (or RX47_SIGN_CERT and RX47_SIGN_KEY) to sign the Windows program."
fi
cp "$source/LICENSE" "$zipped/LICENSE.txt"
cp "$notices/windows.txt" "$zipped/THIRD-PARTY-NOTICES.txt"
cp "$guide" "$zipped/User-Guide.html"
chmod 644 "$zipped"/*
touch -h -d "@$SOURCE_DATE_EPOCH" "$zipped"/* "$zipped"
(cd "$work/zip" && zip -X -q "$work/out/$name-win64.zip" "$name/" "$name/VorlanRX47Updater.exe" \
    "$name/LICENSE.txt" "$name/THIRD-PARTY-NOTICES.txt" "$name/User-Guide.html")

step "third-party source packages"
quietly "$work/logs/third-party-source.log" "${third_party[@]}" sources --inventory "$work/inventory.json" \
    --cache "$repo/build/third-party-sources" --fetched "$source/$windows_build/deps/source-packages" \
    --output "$work/out/$name-third-party-source.tar"

step "build record and bill of materials"
cp "$work/$name-source.tar.gz" "$work/out/"
built=("$name-win64.zip" "$deb_name" "$name-source.tar.gz" "$name-third-party-source.tar")
programs=("$zipped/VorlanRX47Updater.exe" "$unpacked_deb/usr/bin/VorlanRX47Updater")
"${third_party[@]}" buildinfo --inventory "$work/inventory.json" --name "$name" --version "$version" \
    --commit "$(git rev-parse HEAD)" --output "$work/out/$name.buildinfo" --builds "$source/$windows_build" "$linux" \
    --artefacts "${built[@]/#/$work/out/}" "${programs[@]}"
artefacts=("${built[@]}" "$name.buildinfo")
"${third_party[@]}" sbom --inventory "$work/inventory.json" --lag "$work/lag.json" --name VorlanRX47Updater \
    --version "$version" --firmware "$firmware" --deb "$work/out/$deb_name" --windows-program "${programs[0]}" \
    --linux-program "${programs[1]}" --output "$work/out/$name.cdx.json" --artefacts "${artefacts[@]/#/$work/out/}"

rm -rf "$dist"
mkdir -p "$dist"
mv "$work/out"/* "$dist/"
(cd "$dist" && sha256sum -- "${artefacts[@]}" "$name.cdx.json" > SHA256SUMS)
if [ -n "${RX47_GPG_KEY:-}" ]; then
    "$source/tools/sign-sums.sh" "$dist/SHA256SUMS" "$RX47_GPG_KEY"
    echo "SHA256SUMS is signed: SHA256SUMS.asc."
else
    echo "Unsigned checksums: give --gpg-key (or RX47_GPG_KEY) to sign SHA256SUMS with OpenPGP."
fi

step "release in $dist:"
find "$dist" -type f -printf '  %s  %f\n' | sort -k 2
