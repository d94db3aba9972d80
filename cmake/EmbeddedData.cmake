# rx47_add_embedded_data(<target> FIRMWARE <uf2> PICTURES <png>...)
# Compiles the input files byte for byte into the namespace EmbeddedData with JUCE's binary-data
# generator. The firmware image is checked first (cmake/Uf2Check.cmake's tool): a corrupt image
# must never reach a build.
function(rx47_add_embedded_data target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FIRMWARE" "PICTURES")

    set(inputs ${arg_FIRMWARE} ${arg_PICTURES})
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    set(checked "${folder}/firmware-checked.stamp")
    set(input_list "${folder}/inputs.txt")

    list(JOIN inputs "\n" input_lines)
    file(MAKE_DIRECTORY "${folder}")
    file(CONFIGURE OUTPUT "${input_list}" CONTENT "${input_lines}\n")

    add_custom_command(OUTPUT "${checked}"
        COMMAND "${CMAKE_COMMAND}" "-DUF2_FILE=${arg_FIRMWARE}" "-DUF2_CHECK_TOOL=${RX47_UF2_CHECK}"
                -P "${PROJECT_SOURCE_DIR}/cmake/scripts/CheckUf2.cmake"
        COMMAND "${CMAKE_COMMAND}" -E touch "${checked}"
        DEPENDS "${arg_FIRMWARE}" "${PROJECT_SOURCE_DIR}/cmake/scripts/CheckUf2.cmake" ${RX47_UF2_CHECK_DEPENDS}
        COMMENT "Checking the firmware image"
        VERBATIM)

    set(generated "${folder}/EmbeddedData.h")
    list(LENGTH inputs input_count)
    foreach(index RANGE 1 ${input_count})
        list(APPEND generated "${folder}/BinaryData${index}.cpp")
    endforeach()

    # Unlike juce_add_binary_data, this regenerates when an input file's content changes.
    add_custom_command(OUTPUT ${generated}
        COMMAND juce::juceaide binarydata EmbeddedData EmbeddedData.h "${folder}" "${input_list}"
        DEPENDS ${inputs} "${input_list}" "${checked}"
        COMMENT "Embedding the firmware image and pictures"
        VERBATIM)

    # The image's SHA-256, for the support record, without a hash function in the program. Taken
    # when CMake runs, which it does again whenever the image changes.
    file(SHA256 "${arg_FIRMWARE}" firmware_sha256)
    get_filename_component(firmware_name "${arg_FIRMWARE}" NAME)
    string(MAKE_C_IDENTIFIER "${firmware_name}" firmware_symbol)
    file(CONFIGURE OUTPUT "${folder}/FirmwareDigest.h" CONTENT
"#pragma once

namespace EmbeddedData
{
    inline constexpr const char* ${firmware_symbol}Sha256 = \"${firmware_sha256}\";
}
")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${arg_FIRMWARE}")

    add_library(${target} STATIC ${generated})
    target_include_directories(${target} PUBLIC "${folder}")
    target_compile_features(${target} PUBLIC cxx_std_17)
endfunction()
