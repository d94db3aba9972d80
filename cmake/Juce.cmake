# JUCE from Debian's juce-modules-source. Debian strips JUCE's own zlib, libpng and libjpeg,
# so the system's libraries stand in for them (on Windows, the cross-built ones).

find_package(JUCE CONFIG REQUIRED)
if(WIN32)
    include(DelayLoad)
endif()
if(WIN32)
    set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

# rx47_add_juce_library(<name> MODULES <module>... [DEFINITIONS <definition>...])
# Compiles the modules once into a static library; whatever links it gets the same settings,
# and JUCE's headers as system headers, outside the project's warnings.
function(rx47_add_juce_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "MODULES;DEFINITIONS")

    add_library(${name} STATIC)

    if(WIN32)
        # Not among Windows' known DLLs: loaded on first use, from the system folder only. First
        # on the link line, ahead of the ordinary import libraries that JUCE's modules name.
        rx47_delay_load(${name} DLLS wsock32 wininet version winmm dxgi)
    endif()

    list(TRANSFORM arg_MODULES PREPEND juce:: OUTPUT_VARIABLE modules)
    target_link_libraries(${name}
        PRIVATE ${modules}
        PUBLIC juce::juce_recommended_config_flags PNG::PNG JPEG::JPEG ZLIB::ZLIB)
    target_compile_definitions(${name}
        PUBLIC ${arg_DEFINITIONS}
        INTERFACE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    target_include_directories(${name} SYSTEM
        INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)

    if(WIN32)
        # JUCE's JPEG code needs the 'boolean' type that libjpeg declares only for its own
        # Windows build: a wrapper header made with the cross-built library declares it.
        target_include_directories(${name} BEFORE PRIVATE "${RX47_MINGW_PREFIX}/include/juce-jpeg")
        target_compile_options(${name} PUBLIC -Wa,-mbig-obj)
        target_link_libraries(${name} PUBLIC
            uuid ole32 ws2_32 oleaut32 imm32 comdlg32 shlwapi rpcrt4)
    endif()
endfunction()
