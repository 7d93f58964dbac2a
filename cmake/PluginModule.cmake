# How a plugin DLL of ours is linked: the same way for the one we ship and
# for any other build of it that is measured or tested against it.
#   link_plugin_module(target core)
# core is the portable core's library it is built with, which must come
# before the system's libraries on the link line.
function(link_plugin_module target core)
    set_target_properties(${target} PROPERTIES PREFIX "")
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/plugin/history.def)
    if(MINGW)
        # DllMain is the entry point and nothing of the toolchain's start-up
        # code or runtime is linked: no constructors, exit table, TLS
        # callbacks or runtime DLL lookups run under the loader lock. Only
        # the system DLLs our own code calls are imported; code nothing
        # calls is left out.
        target_link_options(${target} PRIVATE
            -nostdlib -Wl,--entry,_DllMain@12 -Wl,--gc-sections)
        # Where each function landed, for the checks that read the DLL's
        # code; it changes nothing in the DLL.
        target_link_options(${target} PRIVATE -Wl,-Map=${PROJECT_BINARY_DIR}/${target}.map)
        target_link_libraries(${target} PRIVATE ${core} msvcrt kernel32 user32)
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
        target_link_options(${target} PRIVATE /Brepro /ENTRY:DllMain /NODEFAULTLIB)
        target_link_libraries(${target} PRIVATE ${core} msvcrt kernel32 user32)
    endif()
endfunction()
