# rx47_add_embedded_data(<target> FIRMWARE <uf2> PICTURES <png>...)
# Compiles the input files byte for byte into the namespace EmbeddedData, in the form of JUCE's
# binary-data generator (cmake/scripts/embed_data.py, which needs no JUCE tool built for the
# build machine). The firmware image is checked first (cmake/Uf2Check.cmake's tool): a corrupt
# image must never reach a build.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(rx47_add_embedded_data target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FIRMWARE" "PICTURES")

    set(inputs ${arg_FIRMWARE} ${arg_PICTURES})
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    set(checked "${folder}/firmware-checked.stamp")
    set(generator "${PROJECT_SOURCE_DIR}/cmake/scripts/embed_data.py")
    file(MAKE_DIRECTORY "${folder}")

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

    add_custom_command(OUTPUT ${generated}
        COMMAND "${Python3_EXECUTABLE}" "${generator}" EmbeddedData EmbeddedData.h "${folder}" ${inputs}
        DEPENDS ${inputs} "${generator}" "${checked}"
        COMMENT "Embedding the firmware image and pictures"
        VERBATIM)

    # The image's SHA-256, for the update record, without a hash function in the program. Taken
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
    # Each generated file defines its part under the same names.
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    target_include_directories(${target} PUBLIC "${folder}")
    target_compile_features(${target} PUBLIC cxx_std_17)
endfunction()
