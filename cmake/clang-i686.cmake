# Cross-builds the 32-bit Windows binaries with clang and lld, against the
# same mingw-w64 headers and import libraries and the same GCC C++ library
# (Win32 thread model) as the GCC build, so that two compilers build the
# same sources for the same platform.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(triple i686-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET i686-w64-windows-gnu)
set(CMAKE_CXX_COMPILER_TARGET i686-w64-windows-gnu)
set(CMAKE_RC_COMPILER ${triple}-windres)
# The checks that read the built DLL read it as the GCC build's do.
set(CMAKE_OBJDUMP /usr/bin/${triple}-objdump CACHE FILEPATH "")

# Clang finds a GCC installation only in a folder named for a plain version,
# which Debian's thread-model folders (12-win32) are not; without it clang
# would miss the C++ headers and GCC's crtbegin.o, which registers the
# unwind tables that thrown exceptions need. So it gets a view of the
# installation as it expects one, made of two links in the build folder.
execute_process(COMMAND ${triple}-gcc-win32 -print-libgcc-file-name
    OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(gcc_library_dir ${libgcc} DIRECTORY)
get_filename_component(gcc_folder ${gcc_library_dir} NAME)
string(REGEX MATCH "^[0-9.]+" gcc_version ${gcc_folder})
set(view ${CMAKE_BINARY_DIR}/gcc-installation)
file(MAKE_DIRECTORY ${view}/lib/gcc/${triple})
file(CREATE_LINK ${gcc_library_dir} ${view}/lib/gcc/${triple}/${gcc_version} SYMBOLIC)
file(CREATE_LINK /usr/${triple} ${view}/${triple} SYMBOLIC)
set(CMAKE_SYSROOT ${view})

foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -static")
endforeach()

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
