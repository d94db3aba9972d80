"""A build as CMake's file API describes it: its cache, its compilers, and its targets' sources
and link lines. CMake answers when it configures a build folder that holds the query
(tools/cmake-file-api-query.sh, which asks for the objects in QUERIES)."""
import functools
import json
import pathlib
import sys


QUERIES = ("codemodel-v2", "toolchains-v1", "cache-v2")


@functools.lru_cache(maxsize=None)
def reply(build):
    """The objects that answer QUERIES, from the current reply: the index with the greatest name."""
    folder = pathlib.Path(build) / ".cmake/api/v1/reply"
    indexes = sorted(folder.glob("index-*.json"))
    if not indexes:
        sys.exit(f"third-party: CMake's file API has not described the build in {build}: run "
                 f"tools/cmake-file-api-query.sh {build}, then configure it again")
    answers = json.loads(indexes[-1].read_text())["reply"]
    objects = {}
    for kind in QUERIES:
        if "jsonFile" not in answers.get(kind, {}):
            sys.exit(f"third-party: CMake's file API gives no {kind} for the build in {build}: "
                     f"{answers.get(kind, {}).get('error', 'not asked for')}")
        objects[kind] = json.loads((folder / answers[kind]["jsonFile"]).read_text())
    return objects


def cache(build):
    return {entry["name"]: entry for entry in reply(str(build))["cache-v2"]["entries"]}


def cache_value(build, name):
    entry = cache(build).get(name)
    if entry is None:
        sys.exit(f"third-party: {name} is not in the cache of the build in {build}")
    return entry["value"]


def package_folders(build):
    """The folders of the CMake package configurations that find_package found."""
    return sorted(entry["value"] for name, entry in cache(build).items()
                  if name.endswith("_DIR") and entry["type"] == "PATH" and entry["value"].startswith("/"))


def source_folder(build):
    return reply(str(build))["codemodel-v2"]["paths"]["source"]


def compiler(build, language="CXX"):
    """The compiler of a language, with the libraries that it links without being asked."""
    for toolchain in reply(str(build))["toolchains-v1"]["toolchains"]:
        if toolchain["language"] == language:
            return toolchain["compiler"]["path"], toolchain["compiler"].get("implicit", {}).get("linkLibraries", [])
    sys.exit(f"third-party: the build in {build} has no {language} compiler")


def targets(build):
    """Every target of the build's one configuration, as its own object of the codemodel."""
    folder = pathlib.Path(build) / ".cmake/api/v1/reply"
    [configuration] = reply(str(build))["codemodel-v2"]["configurations"]
    return [json.loads((folder / target["jsonFile"]).read_text()) for target in configuration["targets"]]


def link_libraries(build):
    """The libraries on the build's link lines, as CMake puts them there (-lNAME or a path)."""
    return [fragment["fragment"] for target in targets(build)
            for fragment in target.get("link", {}).get("commandFragments", []) if fragment["role"] == "libraries"]


def compiled_sources(build):
    """The source files that the build compiles, each path as the codemodel gives it: relative to
    the source folder when inside it."""
    return [source["path"] for target in targets(build)
            for source in target.get("sources", []) if "compileGroupIndex" in source]
