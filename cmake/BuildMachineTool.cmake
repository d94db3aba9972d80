# rx47_add_build_machine_tool(<executable> <tools subfolder> <path variable> <depends variable>)
# A tool that runs on the build machine while the build makes files for the program, from its own
# CMake project under tools/. A native build adds that project as a part of itself; a cross build
# builds it natively beside itself. Sets <path variable> in the caller's scope to the tool's
# executable, and <depends variable> to what a command that runs it depends on.

include(ExternalProject)

function(rx47_add_build_machine_tool executable subfolder path_variable depends_variable)
    if(CMAKE_CROSSCOMPILING)
        set(tool_dir "${CMAKE_BINARY_DIR}/host/${subfolder}")
        set(tool "${tool_dir}/${executable}${CMAKE_HOST_EXECUTABLE_SUFFIX}")
        if(NOT TARGET rx47_host_${subfolder})
            ExternalProject_Add(rx47_host_${subfolder}
                SOURCE_DIR "${PROJECT_SOURCE_DIR}/tools/${subfolder}"
                BINARY_DIR "${tool_dir}"
                CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
                BUILD_BYPRODUCTS "${tool}"
                INSTALL_COMMAND "")
        endif()
        set(${path_variable} "${tool}" PARENT_SCOPE)
        set(${depends_variable} rx47_host_${subfolder} "${tool}" PARENT_SCOPE)
    else()
        if(NOT TARGET ${executable})
            add_subdirectory("${PROJECT_SOURCE_DIR}/tools/${subfolder}" "${CMAKE_BINARY_DIR}/tools/${subfolder}")
        endif()
        set(${path_variable} "$<TARGET_FILE:${executable}>" PARENT_SCOPE)
        set(${depends_variable} ${executable} PARENT_SCOPE)
    endif()
endfunction()
