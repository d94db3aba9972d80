# JUCE from Debian's juce-modules-source, compiled once into a static library that the core,
# the app and the tests share. Debian strips JUCE's own zlib, libpng and libjpeg, so the
# system's libraries stand in for them.

find_package(JUCE CONFIG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

add_library(rx47_juce STATIC)

target_link_libraries(rx47_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
    PUBLIC
        juce::juce_recommended_config_flags
        PNG::PNG
        JPEG::JPEG
        ZLIB::ZLIB)

target_compile_definitions(rx47_juce
    PUBLIC
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_CURL=0
        JUCE_WEB_BROWSER=0
        JUCE_STANDALONE_APPLICATION=1
    INTERFACE
        $<TARGET_PROPERTY:rx47_juce,COMPILE_DEFINITIONS>)

# SYSTEM keeps JUCE's own headers out of the project's warnings.
target_include_directories(rx47_juce SYSTEM
    INTERFACE $<TARGET_PROPERTY:rx47_juce,INCLUDE_DIRECTORIES>)
