# The project's own targets build with the warnings on; JUCE's sources keep their own flags.
function(rx47_enable_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
endfunction()
