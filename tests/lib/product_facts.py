"""The facts about the program that the test scripts need (version, layout, colours, timings), as
the native build writes them from the program's own definitions into tests/product-facts.sh
(tests/facts/ProductFacts.cpp): the shell scripts source that file, the Python ones read it here.

    from product_facts import product_facts
    product_facts()["rx47_version"]
"""
import functools
import pathlib
import shlex

ROOT = pathlib.Path(__file__).resolve().parents[2]


def assignments(path):
    """The name=value words of a file of plain shell assignments."""
    return dict(word.split("=", 1) for word in shlex.split(path.read_text(encoding="utf-8"), comments=True))


@functools.cache
def product_facts():
    native_build = assignments(ROOT / "tools" / "build-folders.sh")["native_build"]
    facts = ROOT / native_build / "tests" / "product-facts.sh"
    if not facts.is_file():
        raise SystemExit(f"no {facts}: the native build writes it (target rx47_product_facts)")
    return assignments(facts)
