# The Linux program as a Debian package (cpack -G DEB): the program in /usr/bin, its desktop
# entry and hicolor icons made from the icon picture, the udev rule that lets the logged-in user
# open the instrument's serial port, a manual page, the user guide and the third-party notices.
# With SOURCE_DATE_EPOCH set, as tools/release.sh does, the package's bytes depend only on the
# sources.

set(package vorlanrx47updater)
set(packaging "${PROJECT_SOURCE_DIR}/packaging")
set(staged "${CMAKE_BINARY_DIR}/packaging")
set(icon_sizes 16 24 32 48 64 128 256)

include(IconImages)
rx47_icon_images("${staged}/icons" icons SIZES ${icon_sizes})

# Debian keeps manual pages and changelogs compressed, without a name or time in the gzip header.
function(rx47_gzip source output)
    add_custom_command(OUTPUT "${output}"
        COMMAND gzip -9 -n -c "${source}" > "${output}"
        DEPENDS "${source}"
        VERBATIM)
endfunction()
configure_file("${packaging}/VorlanRX47Updater.1" "${staged}/VorlanRX47Updater.1" @ONLY)
# The firmware image ships under the terms its maker stated beside it (tools/set-firmware.sh).
set(firmware_statement "${PROJECT_SOURCE_DIR}/resources/VorlanRX47.uf2.license")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${firmware_statement}")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/tools/firmware_statement.py" stanza
            "${PROJECT_SOURCE_DIR}/resources/VorlanRX47.uf2"
    OUTPUT_VARIABLE RX47_FIRMWARE_STANZA OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# JUCE's own statement of its terms goes into the copyright file word for word, as a paragraph's
# continuation lines: each line indented, an empty one as " .".
set(juce_licence_file "${PROJECT_SOURCE_DIR}/third_party/JUCE/LICENSE.md")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${juce_licence_file}")
file(READ "${juce_licence_file}" RX47_JUCE_LICENCE)
string(STRIP "${RX47_JUCE_LICENCE}" RX47_JUCE_LICENCE)
string(REPLACE "\n" "\n " RX47_JUCE_LICENCE " ${RX47_JUCE_LICENCE}")
string(REPLACE "\n \n" "\n .\n" RX47_JUCE_LICENCE "${RX47_JUCE_LICENCE}")
string(REPLACE "\n \n" "\n .\n" RX47_JUCE_LICENCE "${RX47_JUCE_LICENCE}")
configure_file("${packaging}/copyright" "${staged}/copyright" @ONLY)
rx47_gzip("${staged}/VorlanRX47Updater.1" "${staged}/VorlanRX47Updater.1.gz")
rx47_gzip("${packaging}/changelog" "${staged}/changelog.gz")
add_custom_target(rx47_package_files ALL
    DEPENDS ${icons} "${staged}/VorlanRX47Updater.1.gz" "${staged}/changelog.gz")

install(TARGETS VorlanRX47Updater RUNTIME DESTINATION bin)
install(FILES "${packaging}/${package}.desktop" DESTINATION share/applications)
# Software centres offer the program when the instrument is plugged in.
install(FILES "${packaging}/${package}.metainfo.xml" DESTINATION share/metainfo)
foreach(size IN LISTS icon_sizes)
    install(FILES "${staged}/icons/icon-${size}.png"
        DESTINATION "share/icons/hicolor/${size}x${size}/apps" RENAME "${package}.png")
endforeach()
# Debian 12's udev reads the rules that packages bring from /lib, outside the /usr prefix.
install(FILES "${packaging}/70-${package}.rules" DESTINATION /lib/udev/rules.d)
# The rule takes effect at once, on installing and on removing, for an instrument already plugged in.
foreach(script_and_when IN ITEMS postinst:configure postrm:remove)
    string(REPLACE ":" ";" script_and_when "${script_and_when}")
    list(GET script_and_when 0 RX47_SCRIPT)
    list(GET script_and_when 1 RX47_WHEN)
    configure_file("${packaging}/maintainer-script.in" "${staged}/${RX47_SCRIPT}" @ONLY)
    list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${staged}/${RX47_SCRIPT}")
endforeach()
install(FILES "${staged}/VorlanRX47Updater.1.gz" DESTINATION share/man/man1)
install(FILES "${staged}/copyright" "${staged}/changelog.gz" DESTINATION "share/doc/${package}")
# The release puts the user guide made from its end-to-end run beside the program, and the
# notices of the third-party code inside it, which it writes after the build.
set(RX47_USER_GUIDE "" CACHE FILEPATH "The user guide that the package carries")
if(RX47_USER_GUIDE)
    install(FILES "${RX47_USER_GUIDE}" DESTINATION "share/doc/${package}" RENAME User-Guide.html)
endif()
set(RX47_THIRD_PARTY_NOTICES "" CACHE FILEPATH "The third-party notices that the package carries (gzip)")
if(RX47_THIRD_PARTY_NOTICES)
    install(FILES "${RX47_THIRD_PARTY_NOTICES}" DESTINATION "share/doc/${package}" RENAME THIRD-PARTY-NOTICES.txt.gz)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${package})
set(CPACK_PACKAGE_VENDOR Ardentwave)
set(CPACK_PACKAGE_CONTACT "Ardentwave <support@ardentwave.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware updater for the VORLAN RX47 keyboard instrument")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "One window with one START button: the program asks the connected VORLAN RX47
to restart into its UF2 bootloader, writes the firmware that it carries onto
the instrument's boot drive, waits for the instrument to restart and says
how it went.

A udev rule gives the user logged in at the computer access to the
instrument's serial port, so that no membership of the dialout group is
needed.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens the X libraries at run time, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2")
# udisks2: the program has it mount the instrument's boot drive where the desktop mounts nothing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, udisks2, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
