"""Which runtimes' code a DLL carries, read from its link map, and so which
notices must ship beside it.

A runtime's notice ships as NOTICE-<runtime>.txt. Both GNU ld's map and
lld's name every archive member they linked as archive(member), and every
loose object file by its path; that is all this reads.
"""

import os
import re

GCC = "gcc-runtime"
MINGW = "mingw-w64-runtime"
# Runtimes that would need a notice we have no copy of.
COMPILER_RT = "llvm-compiler-rt"

# What GCC itself installs beside the compiler: its support library, the
# C++ library and the start and end files.
GCC_FILES = re.compile(
    r"^(libgcc(_eh|_s)?(\.dll)?\.a|libstdc\+\+(\.dll)?\.a|libsupc\+\+\.a|libatomic\.a"
    r"|libssp(_nonshared)?\.a|libquadmath\.a|crtbegin\.o|crtend\.o|crtfastmath\.o)$")
MINGW_FOLDER = re.compile(r"-w64-mingw32/lib(32|64)?/")
COMPILER_RT_FILES = re.compile(r"^libclang_rt\.")

ARCHIVE_MEMBER = re.compile(r"(\S+\.a)\(([^()\s]+)\)")
# lld 14's map names an archive's member alone, without the archive. The
# members dlltool makes for mingw-w64's import libraries are named for the
# library: its head, its tail and one stub a function.
LLD_IMPORT_MEMBER = re.compile(r"\slib\w+?(?:_def)?(?:h|t|s\d+)\.o:\(", re.M)
LOOSE_OBJECT = re.compile(r"(?:^LOAD |\s)(/\S+\.o(?:bj)?)(?::\(|$)", re.M)


def linked_inputs(map_text):
    """The archives that gave members to the link, and the loose objects
    with absolute paths (those of the toolchain), as paths."""
    inputs = {archive for archive, _ in ARCHIVE_MEMBER.findall(map_text)}
    inputs.update(LOOSE_OBJECT.findall(map_text))
    return inputs


def runtime_of(path):
    """The runtime a linked archive or object belongs to; None for the
    project's own, which the build names by relative path; "unknown: PATH"
    for any other file from outside the build."""
    name = os.path.basename(path)
    if GCC_FILES.match(name):
        return GCC
    if COMPILER_RT_FILES.match(name):
        return COMPILER_RT
    normal = os.path.normpath(path).replace(os.sep, "/")
    if MINGW_FOLDER.search(normal) and "/lib/gcc/" not in normal:
        return MINGW
    if not os.path.isabs(path):
        return None
    return "unknown: " + path


def runtimes_linked(map_text):
    """Every runtime whose code the link map shows linked."""
    found = {runtime_of(path) for path in linked_inputs(map_text)}
    if LLD_IMPORT_MEMBER.search(map_text):
        found.add(MINGW)
    found.discard(None)
    return found


def notice_name(runtime):
    return f"NOTICE-{runtime}.txt"


def mismatch(map_text, notice_names):
    """What is wrong between the runtimes linked and the notices shipped, in
    words, one problem a line; empty when they match."""
    linked = runtimes_linked(map_text)
    shipped = {name[len("NOTICE-"):-len(".txt")] for name in notice_names}
    problems = []
    for runtime in sorted(linked - shipped):
        if runtime.startswith("unknown: "):
            problems.append(f"the DLL links {runtime[len('unknown: '):]}, which belongs to no "
                            "runtime whose notice we know")
        else:
            problems.append(f"the DLL links code of {runtime}, but {notice_name(runtime)} "
                            "does not ship")
    for runtime in sorted(shipped - linked):
        problems.append(f"{notice_name(runtime)} ships, but the link map shows no code of "
                        f"{runtime} in the DLL")
    return problems
