# The firmware check that every build runs on the build machine, tools/uf2's check-uf2:
#   RX47_UF2_CHECK          the tool's path (a generator expression in the native build)
#   RX47_UF2_CHECK_DEPENDS  what a command that runs it depends on
# The native build also gets the UF2 reader (rx47_uf2) that the tests share.

include(BuildMachineTool)
rx47_add_build_machine_tool(check-uf2 uf2 RX47_UF2_CHECK RX47_UF2_CHECK_DEPENDS)
