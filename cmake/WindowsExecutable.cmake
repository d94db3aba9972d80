# rx47_windows_executable(<target>)
# Makes the cross-built program one file that runs on a bare Windows: the C and C++ runtimes
# linked in, the program's own entry, and the resource script bound in, with its icon made from
# the icon picture.

include(IconImages)

function(rx47_windows_executable target)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)

    target_link_libraries(${target} PRIVATE rx47_windows_entry)

    set(icon_dir "${CMAKE_CURRENT_BINARY_DIR}/icon")
    set(icon "${icon_dir}/VorlanRX47Updater.ico")
    rx47_icon_images("${icon_dir}" pictures SIZES 16 32 48 256)
    add_custom_command(OUTPUT "${icon}"
        COMMAND icotool -c -o "${icon}" "${icon_dir}/icon-16.png" "${icon_dir}/icon-32.png"
                "${icon_dir}/icon-48.png" "--raw=${icon_dir}/icon-256.png"
        DEPENDS ${pictures}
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
