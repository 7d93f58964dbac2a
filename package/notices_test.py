#!/usr/bin/env python3
"""The notices the link map calls for, from excerpts of real maps: GNU ld's
of the shipped DLL (-nostdlib) and of a test plugin linked with the whole
runtime, and lld's."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import notices  # noqa: E402

GCC_LIB = "/usr/lib/gcc/i686-w64-mingw32/12-win32"
MINGW_LIB = GCC_LIB + "/../../../../i686-w64-mingw32/lib/../lib"

SHIPPED = f"""Archive member included to satisfy reference by file (symbol)

libhistory_core.a(Allocation.cpp.obj)
                              CMakeFiles/history.dir/objects.a(HistoryReply.cpp.obj) (allocateBytes(unsigned int))
{MINGW_LIB}/libmsvcrt.a(libmsvcrt_defs00938.o)
                              libhistory_core.a(Allocation.cpp.obj) (free)
{MINGW_LIB}/libkernel32.a(libkernel32s01541.o)
                              CMakeFiles/history.dir/objects.a(Settings.cpp.obj) (_imp__WriteFile@20)

Linker script and memory map

LOAD /work/plugin/history.def
LOAD CMakeFiles/history.dir/objects.a
LOAD libhistory_core.a
LOAD {MINGW_LIB}/libmsvcrt.a
LOAD {MINGW_LIB}/libkernel32.a
"""

# The libraries searched but not drawn from are only LOADed: no code of them.
SEARCHED_ONLY = SHIPPED + f"""LOAD {GCC_LIB}/libgcc.a
LOAD {GCC_LIB}/libstdc++.a
"""

WITH_RUNTIME = f"""Archive member included to satisfy reference by file (symbol)

{GCC_LIB}/libgcc.a(_chkstk.o)
                              CMakeFiles/probe.dir/objects.a(ProbePlugin.cpp.obj) (___chkstk_ms)
{MINGW_LIB}/libmingw32.a(lib32_libmingw32_a-gccmain.o)
                              {MINGW_LIB}/dllcrt2.o (__main)

Linker script and memory map

LOAD {MINGW_LIB}/dllcrt2.o
LOAD {GCC_LIB}/crtbegin.o
LOAD CMakeFiles/probe.dir/objects.a
"""

ONLY_STDCXX = f"""{GCC_LIB}/libstdc++.a(cow-string-inst.o)
                              CMakeFiles/x.dir/objects.a(x.cpp.obj) (std::string::_Rep::_S_empty_rep_storage)
"""

ONLY_SUPCXX = f"""{GCC_LIB}/libsupc++.a(new_op.o)
                              CMakeFiles/x.dir/objects.a(x.cpp.obj) (operator new(unsigned int))
"""

ONLY_START_FILE = f"""LOAD {GCC_LIB}/crtend.o
"""

LLD = f"""     VMA      LMA     Size Align Out     In      Symbol
10001000 10001000     1a2c  4096 .text
10001000 10001000      3f0    16         CMakeFiles/history.dir/objects.a(ChatCapture.cpp.obj):(.text)
10002000 10002000        8     4         {MINGW_LIB}/libmsvcrt.a(libmsvcrt_defs00938.o):(.text)
10002010 10002010       40    16         /usr/lib/llvm-14/lib/clang/14/lib/windows/libclang_rt.builtins-i386.a(udivdi3.c.obj):(.text)
"""

# As lld 14 writes it for the clang build's DLL: an archive's member has no
# archive's name.
LLD_MEMBERS_ALONE = """Address  Size     Align Out     In      Symbol
00001000 00001de4  4096 .text
00001000 0000008d    16         ChatCapture.cpp.obj:(.text$_Z18captureChatMessagePKci)
00002b90 00000008     4         libmsvcrt_defs01001.o:(.text)
00002ba8 00000008     4         libkernel32s01541.o:(.text)
"""

UNKNOWN = """/opt/elsewhere/libfoo.a(foo.o)
                              CMakeFiles/x.dir/objects.a(x.cpp.obj) (foo)
"""

GCC = "NOTICE-gcc-runtime.txt"
MINGW = "NOTICE-mingw-w64-runtime.txt"


class NoticesTest(unittest.TestCase):
    def test_the_runtimes_each_map_shows_linked(self):
        cases = [
            ("the shipped DLL", SHIPPED, {"mingw-w64-runtime"}),
            ("libraries searched, none drawn from", SEARCHED_ONLY, {"mingw-w64-runtime"}),
            ("a plugin with the whole runtime", WITH_RUNTIME, {"gcc-runtime", "mingw-w64-runtime"}),
            ("libstdc++ alone", ONLY_STDCXX, {"gcc-runtime"}),
            ("libsupc++ alone", ONLY_SUPCXX, {"gcc-runtime"}),
            ("a GCC start file alone", ONLY_START_FILE, {"gcc-runtime"}),
            ("lld's map", LLD, {"mingw-w64-runtime", "llvm-compiler-rt"}),
            ("nothing of a toolchain", "LOAD libhistory_core.a\n", set()),
            ("lld 14's map, members named alone", LLD_MEMBERS_ALONE, {"mingw-w64-runtime"}),
        ]
        for shows, map_text, runtimes in cases:
            with self.subTest(shows):
                self.assertEqual(notices.runtimes_linked(map_text), runtimes)

    def test_a_file_from_outside_the_build_that_no_runtime_claims_is_named(self):
        self.assertEqual(notices.runtimes_linked(UNKNOWN), {"unknown: /opt/elsewhere/libfoo.a"})
        problems = notices.mismatch(UNKNOWN, [])
        self.assertEqual(len(problems), 1)
        self.assertIn("/opt/elsewhere/libfoo.a", problems[0])

    def test_notices_must_be_exactly_those_of_what_is_linked(self):
        cases = [
            ("the shipped DLL with its one notice", SHIPPED, [MINGW], 0),
            ("a notice for a runtime no longer linked", SHIPPED, [MINGW, GCC], 1),
            ("no notice at all", SHIPPED, [], 1),
            ("libgcc linked and its notice missing", WITH_RUNTIME, [MINGW], 1),
            ("both linked, both notices", WITH_RUNTIME, [MINGW, GCC], 0),
            ("compiler-rt has no notice of ours", LLD, [MINGW], 1),
        ]
        for shows, map_text, shipped, problems in cases:
            with self.subTest(shows):
                self.assertEqual(len(notices.mismatch(map_text, shipped)), problems,
                                 notices.mismatch(map_text, shipped))

    def test_each_problem_names_the_notice(self):
        self.assertEqual(notices.mismatch(SHIPPED, [MINGW, GCC]), [
            "NOTICE-gcc-runtime.txt ships, but the link map shows no code of gcc-runtime in the DLL"])
        self.assertEqual(notices.mismatch(WITH_RUNTIME, [MINGW]), [
            "the DLL links code of gcc-runtime, but NOTICE-gcc-runtime.txt does not ship"])


if __name__ == "__main__":
    unittest.main()
