# Compiles through ccache when it is installed, so that the builds of the same sources (the
# checkout's, a copy's, the release's from its source tarball) compile each file once. ccache
# takes an object from its cache only when the compiler, its options, the source and every header
# it reads hash the same, so a cached object is the one the compiler would make.
#
# The project's root folder is ccache's base_dir: the paths under it reach the compiler relative
# to the build folder, so builds at the same depth below their root (build/linux, build/windows)
# hash the same. The compiler then sees ../../ui/... where it would see the absolute path; the
# map below turns that back into what Reproducible.cmake makes of the absolute one, so a cached
# build gives the same bytes as one without the cache. Included by the program's project and by
# the fuzzer's.
option(RX47_COMPILER_CACHE "Compile through ccache when it is installed" ON)
find_program(RX47_CCACHE ccache)
if(RX47_COMPILER_CACHE AND RX47_CCACHE)
    get_filename_component(rx47Root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
    find_program(RX47_ENV env REQUIRED)
    foreach(language C CXX)
        set(CMAKE_${language}_COMPILER_LAUNCHER "${RX47_ENV}" "CCACHE_BASEDIR=${rx47Root}" "${RX47_CCACHE}")
    endforeach()
    file(RELATIVE_PATH sourceFromBuild "${PROJECT_BINARY_DIR}" "${rx47Root}")
    string(REGEX REPLACE "/$" "" sourceFromBuild "${sourceFromBuild}")
    if(sourceFromBuild)
        add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${sourceFromBuild}=.>")
    endif()
endif()
