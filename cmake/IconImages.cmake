# rx47_icon_images(<folder> <outputs variable> SIZES <size>...)
# The one rule that makes icons: the icon picture scaled to square PNGs <folder>/icon-<size>.png
# by tools/icon-images, a small JUCE tool that runs on the build machine. It is built for the
# purpose, unless RX47_ICON_IMAGES names the one that a native build has made (the release builds
# both). Sets <outputs variable> in the caller's scope to the files made.

include(BuildMachineTool)

set(RX47_ICON_IMAGES "" CACHE FILEPATH "icon-images of a native build, instead of building one")

function(rx47_icon_images folder outputs_variable)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SIZES")

    if(RX47_ICON_IMAGES)
        set(tool "${RX47_ICON_IMAGES}")
        set(tool_depends "${tool}")
    else()
        rx47_add_build_machine_tool(icon-images icon-images tool tool_depends)
    endif()

    set(picture "${PROJECT_SOURCE_DIR}/resources/RX47_icon.png")
    list(TRANSFORM arg_SIZES PREPEND "${folder}/icon-" OUTPUT_VARIABLE outputs)
    list(TRANSFORM outputs APPEND ".png")
    add_custom_command(OUTPUT ${outputs}
        COMMAND "${tool}" "${picture}" "${folder}" ${arg_SIZES}
        DEPENDS ${tool_depends} "${picture}"
        COMMENT "Scaling RX47_icon.png to the icon sizes"
        VERBATIM)
    set(${outputs_variable} ${outputs} PARENT_SCOPE)
endfunction()
