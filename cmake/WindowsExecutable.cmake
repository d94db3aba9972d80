# rx47_windows_executable(<target>)
# Makes the cross-built program one file that runs on a bare Windows: the C and C++ runtimes
# linked in, the program's own entry, and the resource script bound in, with its icon made from
# the icon picture.

include(BuildMachineTool)

function(rx47_windows_executable target)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)

    target_link_libraries(${target} PRIVATE rx47_windows_entry)

    # The pictures are scaled by a small JUCE tool that runs on the build machine, unless
    # RX47_ICON_IMAGES names the one that a native build has made (the release builds both).
    set(RX47_ICON_IMAGES "" CACHE FILEPATH "icon-images of a native build, instead of building one")
    if(RX47_ICON_IMAGES)
        set(icon_tool "${RX47_ICON_IMAGES}")
        set(icon_tool_depends "${icon_tool}")
    else()
        rx47_add_build_machine_tool(icon-images icon-images icon_tool icon_tool_depends)
    endif()

    set(picture "${PROJECT_SOURCE_DIR}/resources/RX47_icon.png")
    set(icon_dir "${CMAKE_CURRENT_BINARY_DIR}/icon")
    set(icon "${icon_dir}/VorlanRX47Updater.ico")
    add_custom_command(OUTPUT "${icon}"
        COMMAND "${icon_tool}" "${picture}" "${icon_dir}"
        COMMAND icotool -c -o "${icon}" "${icon_dir}/icon-16.png" "${icon_dir}/icon-32.png"
                "${icon_dir}/icon-48.png" "--raw=${icon_dir}/icon-256.png"
        DEPENDS ${icon_tool_depends} "${picture}"
        COMMENT "Making the program's icon from RX47_icon.png"
        VERBATIM)
    add_custom_target(rx47_icon DEPENDS "${icon}")
    add_dependencies(${target} rx47_icon)

    set(script "${CMAKE_CURRENT_BINARY_DIR}/VorlanRX47Updater.rc")
    configure_file("${PROJECT_SOURCE_DIR}/resources/VorlanRX47Updater.rc.in" "${script}" @ONLY)
    target_sources(${target} PRIVATE "${script}")
    set_source_files_properties("${script}" PROPERTIES
        OBJECT_DEPENDS "${icon};${PROJECT_SOURCE_DIR}/resources/VorlanRX47Updater.manifest")
    # windres looks for the files that the script names in its include folders.
    target_include_directories(${target} PRIVATE "$<$<COMPILE_LANGUAGE:RC>:${icon_dir};${PROJECT_SOURCE_DIR}/resources>")
endfunction()
