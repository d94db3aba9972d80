# The firmware check that every build runs on the build machine, tools/uf2's check-uf2:
#   RX47_UF2_CHECK          the tool's path (a generator expression in the native build)
#   RX47_UF2_CHECK_DEPENDS  what a command that runs it depends on
# The native build makes it as a target, with the UF2 reader (rx47_uf2) that the tests share; a
# cross build builds it natively beside itself, as it does the icon tool.

if(CMAKE_CROSSCOMPILING)
    include(HostTool)
    rx47_add_host_tool(rx47_uf2_host uf2 check-uf2 RX47_UF2_CHECK)
    set(RX47_UF2_CHECK_DEPENDS rx47_uf2_host "${RX47_UF2_CHECK}")
else()
    add_subdirectory("${PROJECT_SOURCE_DIR}/tools/uf2" "${CMAKE_BINARY_DIR}/tools/uf2")
    set(RX47_UF2_CHECK "$<TARGET_FILE:check-uf2>")
    set(RX47_UF2_CHECK_DEPENDS check-uf2)
endif()
