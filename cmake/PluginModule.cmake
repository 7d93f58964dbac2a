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
            target_link_libraries(${target} PRIVATE ${arg_CORE} msvcrt kernel32 user32)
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
