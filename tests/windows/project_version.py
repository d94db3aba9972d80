"""The program's version, from the facts that the native build writes from its own definitions
(tests/lib/product_facts.py)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from product_facts import product_facts  # noqa: E402


def project_version():
    return product_facts()["rx47_version"]


def fixed_file_version():
    """The version as the version block's fixed part holds it: (most, least significant word)."""
    parts = [int(p) for p in project_version().split(".")] + [0, 0, 0]
    return (parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]
