# The same sources give the same bytes wherever and whenever they are built, so that anyone can
# rebuild a release and compare: no source or build folder in the binaries and no link time in
# the Windows executable. Dates that the compiler or the packaging would stamp come from
# SOURCE_DATE_EPOCH, which tools/release.sh sets to the commit's time.
add_compile_options(
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
if(RX47_SYSTEM STREQUAL "windows")
    add_link_options(LINKER:--no-insert-timestamp)
endif()
