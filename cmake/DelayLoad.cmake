# rx47_delay_load(<target> DLLS <name>...)
# Links the target against the named Windows DLLs through delay-load import libraries, made at
# build time from MinGW's ordinary ones: the loader then resolves none of them before the
# program's entry, which restricts the DLL search to the system folder first. A DLL that is not
# one of Windows' known DLLs would otherwise be looked for beside the executable first, where
# an owner's downloads land.
function(rx47_delay_load target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DLLS")

    find_program(RX47_DLLTOOL NAMES ${CMAKE_C_COMPILER_TARGET}-dlltool x86_64-w64-mingw32-dlltool REQUIRED)
    find_program(RX47_NM NAMES x86_64-w64-mingw32-nm REQUIRED)

    set(dir "${CMAKE_CURRENT_BINARY_DIR}/delay-load")
    foreach(dll IN LISTS arg_DLLS)
        find_library(import_${dll} NAMES lib${dll}.a REQUIRED)
        set(delay_lib "${dir}/lib${dll}_delay.a")
        add_custom_command(OUTPUT "${delay_lib}"
            COMMAND "${CMAKE_COMMAND}" -DNM=${RX47_NM} -DDLLTOOL=${RX47_DLLTOOL} -DDLL=${dll}
                    "-DIMPORT_LIBRARY=${import_${dll}}" "-DOUTPUT=${delay_lib}"
                    -P "${PROJECT_SOURCE_DIR}/cmake/scripts/MakeDelayLib.cmake"
            DEPENDS "${import_${dll}}" "${PROJECT_SOURCE_DIR}/cmake/scripts/MakeDelayLib.cmake"
            COMMENT "Making the delay-load import library of ${dll}.dll"
            VERBATIM)
        list(APPEND delay_libs "${delay_lib}")
    endforeach()

    add_custom_target(${target}_delay_libs DEPENDS ${delay_libs})
    add_dependencies(${target} ${target}_delay_libs)
    target_link_libraries(${target} PUBLIC ${delay_libs} delayimp)
endfunction()
