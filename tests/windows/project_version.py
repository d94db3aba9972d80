"""The program's version as CMake's project() states it, the one place that defines it."""
import os
import re

_cmakelists = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")


def project_version():
    with open(_cmakelists, encoding="utf-8") as f:
        return re.search(r"^project\(VorlanRX47Updater VERSION ([0-9.]+)", f.read(), re.M).group(1)


def fixed_file_version():
    """The version as the version block's fixed part holds it: (most, least significant word)."""
    parts = [int(p) for p in project_version().split(".")] + [0, 0, 0]
    return (parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]
