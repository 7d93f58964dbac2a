# How a plugin DLL of ours is linked: the same way for the one we ship and
# for any other plugin that is tested beside it.
#   link_plugin_module(target DEF file [CORE library] [IMAGE_BASE address]
#                      [WITH_RUNTIME])
# DEF is the export list. CORE is the portable core's library the module is
# built with, which must come before the system's libraries on the link
# line. IMAGE_BASE is the address the module asks to be loaded at, stated
# so that every linker gives the same one. A WITH_RUNTIME module is ordinary
# C++, as test plugins are: it keeps the toolchain's start-up code and
# runtime, and their entry point.

# The system DLLs a module without the runtime imports from, as the import
# libraries name them.
set(plugin_system_dlls msvcrt=msvcrt.dll kernel32=KERNEL32.dll user32=USER32.dll)

# lld keeps the jump stub that each member of a GNU-style import library
# carries as soon as anything imports through that member, though the code
# calls through the import address and never jumps to the stub: lld collects
# only COMDAT sections, where GNU ld's --gc-sections drops them. A short
# import library of the same functions lets lld make a stub only where one
# is called. Made once from the toolchain's own import library.
function(short_import_library name dll out)
    set(library ${PROJECT_BINARY_DIR}/short-imports/lib${name}.a)
    set(${out} ${library} PARENT_SCOPE)
    find_library(gnu_library NAMES lib${name}.a NO_CACHE REQUIRED)
    if(EXISTS ${library} AND NOT ${gnu_library} IS_NEWER_THAN ${library})
        return()
    endif()
    execute_process(COMMAND ${CMAKE_NM} ${gnu_library}
        OUTPUT_VARIABLE symbols ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
    # An import member defines its address as __imp_ and an "I" symbol; the
    # library's other members are code of the toolchain's, left to the
    # import library itself.
    string(REGEX MATCHALL " I __imp__[^\n]+" imports "${symbols}")
    if(NOT imports)
        message(FATAL_ERROR "${gnu_library} lists no imported function: "
            "no short import library can be made from it")
    endif()
    list(TRANSFORM imports REPLACE "^ I __imp__" "")
    list(REMOVE_DUPLICATES imports)
    list(JOIN imports "\n" exports)
    set(def ${PROJECT_BINARY_DIR}/short-imports/${name}.def)
    file(WRITE ${def} "LIBRARY ${dll}\nEXPORTS\n${exports}\n")
    # -k: the DLL exports a __stdcall function's name without its @ suffix.
    execute_process(COMMAND ${CMAKE_DLLTOOL} -m i386 -k -d ${def} -l ${library}
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${CMAKE_DLLTOOL} could not make ${library} from ${def}")
    endif()
endfunction()

function(link_plugin_module target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "WITH_RUNTIME" "DEF;CORE;IMAGE_BASE" "")
    set_target_properties(${target} PROPERTIES PREFIX "")
    target_sources(${target} PRIVATE ${arg_DEF})
    if(MINGW)
        set(is_lld $<CXX_COMPILER_ID:Clang>)
        # lld is the clang build's linker whatever flags a user passes; it
        # is not left to the toolchain's initial flags alone.
        target_link_options(${target} PRIVATE $<${is_lld}:-fuse-ld=lld>)
        if(NOT arg_WITH_RUNTIME)
            # DllMain is the entry point and nothing of the toolchain's
            # start-up code or runtime is linked: no constructors, exit
            # table, TLS callbacks or runtime DLL lookups run under the
            # loader lock. Only the system DLLs our own code calls are
            # imported.
            target_link_options(${target} PRIVATE -nostdlib -Wl,--entry,_DllMain@12)
            set(system_libraries)
            set(short_libraries)
            foreach(entry IN LISTS plugin_system_dlls)
                string(REPLACE "=" ";" entry ${entry})
                list(GET entry 0 name)
                list(GET entry 1 dll)
                list(APPEND system_libraries ${name})
                if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
                    short_import_library(${name} ${dll} library)
                    list(APPEND short_libraries ${library})
                endif()
            endforeach()
            target_link_libraries(${target} PRIVATE
                ${arg_CORE} ${short_libraries} ${system_libraries})
        endif()
        if(arg_IMAGE_BASE)
            target_link_options(${target} PRIVATE -Wl,--image-base,${arg_IMAGE_BASE})
        endif()
        # The header's checksum, which GNU ld always sets and lld 14 has no
        # option for (its lld-link has no /release yet).
        if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
            find_package(Python3 REQUIRED COMPONENTS Interpreter)
            add_custom_command(TARGET ${target} POST_BUILD
                COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/pe-checksum.py
                    $<TARGET_FILE:${target}>
                VERBATIM)
        endif()
        # Code nothing calls is left out.
        target_link_options(${target} PRIVATE -Wl,--gc-sections)
        # Where each function landed, for the checks that read the DLL's
        # code; it changes nothing in the DLL.
        target_link_options(${target} PRIVATE -Wl,-Map=${PROJECT_BINARY_DIR}/${target}.map)
        # The .def names the exports undecorated; let the linker match them
        # to the __stdcall symbols without a warning for each.
        target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup -s)
        # The same commit gives the same bytes at any time: no link time in
        # the headers.
        target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
        # Runs from Windows XP SP3 on, and its header says so. ASLR and DEP
        # are asked for, not left to the linker's defaults. No code in the
        # image installs an SEH handler, so the image states that none in it
        # may ever be called.
        target_link_options(${target} PRIVATE
            -Wl,--subsystem,windows:5.1,--major-os-version,5,--minor-os-version,1
            -Wl,--dynamicbase,--nxcompat,--no-seh)
    elseif(MSVC)
        target_compile_options(${target} PRIVATE /Brepro)
        target_link_options(${target} PRIVATE /Brepro)
        if(NOT arg_WITH_RUNTIME)
            target_link_options(${target} PRIVATE /ENTRY:DllMain /NODEFAULTLIB)
            target_link_libraries(${target} PRIVATE ${arg_CORE} msvcrt kernel32 user32)
        endif()
    endif()
endfunction()
