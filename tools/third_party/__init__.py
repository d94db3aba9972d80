"""The commands of tools/third-party.py, one module each (inventory, lag, notices, sources, sbom,
buildinfo), and what they share: running tools and hashing files (common), the builds as CMake's
file API describes them (cmake_build), Debian's version order (debian_versions) and JUCE's tree
(juce)."""
