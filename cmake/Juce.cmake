# JUCE 7.0.12 from the tree (third_party/JUCE), its modules alone: the program needs none of
# JUCE's build tools. The tree carries no copy of zlib, libpng or libjpeg, JUCE's old ones: the
# system's maintained libraries stand in for them (on Windows, the cross-built ones).

include(TargetSystem)
get_filename_component(RX47_JUCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../third_party/JUCE" ABSOLUTE)
foreach(copy IN ITEMS modules/juce_core/zip/zlib modules/juce_graphics/image_formats/pnglib
                      modules/juce_graphics/image_formats/jpglib)
    if(EXISTS "${RX47_JUCE_DIR}/${copy}")
        message(FATAL_ERROR "${RX47_JUCE_DIR}/${copy}: JUCE's own codec copy is back; the program "
                            "builds on the system's library instead, so remove it")
    endif()
endforeach()
set(JUCE_MODULES_ONLY ON)
add_subdirectory("${RX47_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
if(RX47_SYSTEM STREQUAL "windows")
    include(DelayLoad)
    set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

# rx47_add_juce_library(<name> MODULES <module>... [ON <library>] [LIBRARIES <library>...]
#                       [DEFINITIONS <definition>...] [DELAY_LOAD <dll>...])
# Compiles the modules once into a static library. One made ON another library of JUCE's
# modules leaves the modules that it builds on to that one, so that a layer can link the lower
# library alone. Whatever links it gets the same settings, and JUCE's headers as system headers,
# outside the project's warnings. On Windows, the DLLs named by DELAY_LOAD are loaded on first
# use, from the system folder only.
function(rx47_add_juce_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "ON" "MODULES;LIBRARIES;DEFINITIONS;DELAY_LOAD")

    add_library(${name} STATIC)
    # A module is one file already; several in one would be the build's longest single compile.
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
    if(RX47_SYSTEM STREQUAL "windows" AND arg_DELAY_LOAD)
        # First on the link line, ahead of the ordinary import libraries that the modules name.
        rx47_delay_load(${name} DLLS ${arg_DELAY_LOAD})
    endif()
    if(arg_ON)
        target_link_libraries(${name} PUBLIC ${arg_ON})
    endif()
    target_link_libraries(${name} PUBLIC juce::juce_recommended_config_flags ${arg_LIBRARIES})
    target_compile_definitions(${name} PUBLIC ${arg_DEFINITIONS}
        JUCE_INCLUDE_ZLIB_CODE=0 JUCE_INCLUDE_PNGLIB_CODE=0 JUCE_INCLUDE_JPEGLIB_CODE=0)

    # Each module's own code and usage requirements, without the modules it builds on: JUCE's
    # module targets would bring those along and compile them a second time.
    foreach(module IN LISTS arg_MODULES)
        get_target_property(sources juce::${module} INTERFACE_SOURCES)
        target_sources(${name} PRIVATE ${sources})

        foreach(requirement IN ITEMS COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES LINK_DIRECTORIES)
            get_target_property(values juce::${module} INTERFACE_${requirement})
            if(values)
                set_property(TARGET ${name} APPEND PROPERTY ${requirement} ${values})
                set_property(TARGET ${name} APPEND PROPERTY INTERFACE_${requirement} ${values})
            endif()
        endforeach()

        # The module's headers through a folder of the library's own modules, so that code that
        # links a lower library alone cannot include the modules above it.
        set(own_modules_folder "${CMAKE_CURRENT_BINARY_DIR}/${name}_modules")
        file(MAKE_DIRECTORY "${own_modules_folder}")
        file(CREATE_LINK "${JUCE_MODULES_DIR}/${module}" "${own_modules_folder}/${module}" SYMBOLIC)
        get_target_property(folders juce::${module} INTERFACE_INCLUDE_DIRECTORIES)
        list(TRANSFORM folders REPLACE "^${JUCE_MODULES_DIR}$" "${own_modules_folder}")
        target_include_directories(${name} SYSTEM PUBLIC ${folders})

        get_target_property(dependencies juce::${module} INTERFACE_LINK_LIBRARIES)
        foreach(dependency IN LISTS dependencies)
            # A module is a target with sources; anything else is a library it needs.
            string(REGEX REPLACE "^juce::" "" dependency_name "${dependency}")
            set(dependency_sources "")
            if(TARGET juce::${dependency_name})
                get_target_property(dependency_sources juce::${dependency_name} INTERFACE_SOURCES)
            endif()
            if(NOT dependency_sources)
                target_link_libraries(${name} PUBLIC ${dependency})
            endif()
        endforeach()
    endforeach()
endfunction()

# rx47_add_juce_libraries(DEFINITIONS <definition>...)
# rx47_juce_core: juce_core alone, for code that needs no GUI; rx47_juce_gui on it: the modules
# of the program's window.
function(rx47_add_juce_libraries)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "DEFINITIONS")

    # The DLLs to delay-load are those of the modules that are not among Windows' known DLLs.
    rx47_add_juce_library(rx47_juce_core
        MODULES juce_core
        LIBRARIES ZLIB::ZLIB
        DEFINITIONS ${arg_DEFINITIONS}
        DELAY_LOAD wsock32 wininet version winmm)
    # juce_core stamps its build date (__DATE__, __TIME__), which the compiler takes from
    # SOURCE_DATE_EPOCH. A build tool sees no change of the environment: with the epoch on that
    # one file's command line, a build of another commit dates it anew, as the release does.
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set_property(SOURCE "${JUCE_MODULES_DIR}/juce_core/juce_core.cpp" APPEND PROPERTY
            COMPILE_DEFINITIONS "RX47_SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH}")
    endif()
    rx47_add_juce_library(rx47_juce_gui ON rx47_juce_core
        MODULES juce_events juce_data_structures juce_graphics juce_gui_basics
        LIBRARIES PNG::PNG JPEG::JPEG
        DELAY_LOAD dxgi)

    if(RX47_SYSTEM STREQUAL "windows")
        # JUCE's JPEG code needs the 'boolean' type that libjpeg declares only for its own
        # Windows build: a wrapper header made with the cross-built library declares it.
        target_include_directories(rx47_juce_gui BEFORE PRIVATE "${RX47_MINGW_PREFIX}/include/juce-jpeg")
        target_compile_options(rx47_juce_core PUBLIC -Wa,-mbig-obj)
        target_link_libraries(rx47_juce_core PUBLIC uuid ole32 ws2_32 oleaut32 imm32 comdlg32 shlwapi rpcrt4)
    endif()
endfunction()
