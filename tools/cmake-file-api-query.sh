#!/usr/bin/env bash
# Asks CMake, through its file API, to describe the build in the folder given (its cache,
# compilers, targets and link lines) each time it configures it: run it before cmake -B <folder>.
# The release's third-party tools read that description (tools/third_party/cmake_build.py).
#   tools/cmake-file-api-query.sh build/linux
set -euo pipefail
query=$1/.cmake/api/v1/query
mkdir -p "$query"
touch "$query/codemodel-v2" "$query/toolchains-v1" "$query/cache-v2"
