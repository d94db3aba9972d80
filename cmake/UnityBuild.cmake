# The project's targets compile their sources in batches, each batch one file that includes them
# (CMake's unity build): most of a source file's compile goes to JUCE's headers, which a batch
# reads once. So names local to a file must stay apart across the files of a target. JUCE's
# libraries, already a file per module, and the generated data opt out where they are made.
set(CMAKE_UNITY_BUILD ON CACHE BOOL "Compile each target's sources in batches of files (a unity build)")
