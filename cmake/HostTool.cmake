# rx47_add_host_tool(<target> <tools subfolder> <executable name> <path variable>)
# A tool that runs on the build machine while the build makes files for the program, built
# natively even when the program is cross-built: its own CMake project under tools/, made beside
# the build. Sets <path variable> in the caller's scope to the tool's executable; commands that
# run it depend on <target> and that path.

include(ExternalProject)

function(rx47_add_host_tool target subfolder executable path_variable)
    set(tool_dir "${CMAKE_BINARY_DIR}/host/${subfolder}")
    set(tool "${tool_dir}/${executable}${CMAKE_HOST_EXECUTABLE_SUFFIX}")
    ExternalProject_Add(${target}
        SOURCE_DIR "${PROJECT_SOURCE_DIR}/tools/${subfolder}"
        BINARY_DIR "${tool_dir}"
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
        BUILD_BYPRODUCTS "${tool}"
        INSTALL_COMMAND "")
    set(${path_variable} "${tool}" PARENT_SCOPE)
endfunction()
