# The programs built as Debian builds its packages: stack protector, FORTIFY, format security and,
# for the Linux program, full RELRO with immediate binding. The native build takes the flags from
# dpkg-buildflags itself; MinGW-w64 has no such tool, so the cross build names them. Linking with
# the stack protector makes the compiler driver add GCC's libssp, which also holds the checked
# functions that FORTIFY calls; the program links statically (WindowsExecutable.cmake), so
# libssp is inside it like the rest of the runtime.
if(RX47_SYSTEM STREQUAL "windows")
    add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong>")
    add_compile_definitions("$<$<COMPILE_LANGUAGE:C,CXX>:_FORTIFY_SOURCE=2>")
    add_link_options(-fstack-protector-strong)
    return()
endif()

find_program(RX47_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
# dpkg-buildflags <flag> <variable>: one of its flags as a list. Its optimisation, debug and path
# mapping choices are left out: the build type and Reproducible.cmake make those.
function(rx47_buildflags flag variable)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all "${RX47_DPKG_BUILDFLAGS}" --get ${flag}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(g|O.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    set(${variable} ${flags} PARENT_SCOPE)
endfunction()

rx47_buildflags(CPPFLAGS rx47_cppflags)
rx47_buildflags(CFLAGS rx47_cflags)
rx47_buildflags(CXXFLAGS rx47_cxxflags)
rx47_buildflags(LDFLAGS rx47_ldflags)
foreach(flag IN LISTS rx47_cppflags)
    add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${flag}>")
endforeach()
foreach(flag IN LISTS rx47_cflags)
    add_compile_options("$<$<COMPILE_LANGUAGE:C>:${flag}>")
endforeach()
foreach(flag IN LISTS rx47_cxxflags)
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${flag}>")
endforeach()
add_link_options(${rx47_ldflags})
