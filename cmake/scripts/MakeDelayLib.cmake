# cmake -DNM=... -DDLLTOOL=... -DDLL=<name> -DIMPORT_LIBRARY=<lib<name>.a> -DOUTPUT=<file> -P cmake/scripts/MakeDelayLib.cmake
# Writes the functions of an ordinary import library into a module definition and makes the
# delay-load import library of the same DLL from it.
execute_process(COMMAND "${NM}" -g --defined-only "${IMPORT_LIBRARY}"
    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)

string(REGEX MATCHALL " I __imp_[A-Za-z0-9_@?$]+" imports "${symbols}")
list(TRANSFORM imports REPLACE " I __imp_" "")
list(REMOVE_DUPLICATES imports)
list(SORT imports)
list(JOIN imports "\n    " exports)

get_filename_component(dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${dir}/${DLL}.def" "LIBRARY ${DLL}.dll\nEXPORTS\n    ${exports}\n")

execute_process(COMMAND "${DLLTOOL}" --input-def "${dir}/${DLL}.def" --dllname "${DLL}.dll"
                        --output-delaylib "${OUTPUT}"
    COMMAND_ERROR_IS_FATAL ANY)
