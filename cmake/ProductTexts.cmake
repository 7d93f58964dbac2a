# The product's texts, for the module, its resources and its tests, from the
# one version number and the one licence: generated/ProductTexts.h.

# A release of the same plugin, such as 0.3.1 beside 0.3, shows the same
# texts: they name the first two numbers.
set(HISTORY_SHOWN_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})

# The licence as the About box shows it: from its copyright line on, each
# paragraph wrapped to lines that fit the box, which neither wraps them nor
# shows a scroll bar; as C string literals joined by CR LF.
function(about_licence_literals licence_file width out)
    file(READ ${licence_file} licence)
    if(licence MATCHES "[][;]")
        message(FATAL_ERROR "${licence_file}: the wrapping below cannot take ; [ or ]")
    endif()
    string(FIND "${licence}" "Copyright" start)
    string(SUBSTRING "${licence}" ${start} -1 licence)
    string(STRIP "${licence}" licence)
    string(REPLACE "\\" "\\\\" licence "${licence}")
    string(REPLACE "\"" "\\\"" licence "${licence}")
    string(REGEX REPLACE "\n[ \t]*\n" "\r" licence "${licence}")
    string(REPLACE "\n" " " licence "${licence}")
    string(REPLACE "\r" ";" paragraphs "${licence}")
    set(lines)
    foreach(paragraph IN LISTS paragraphs)
        string(REGEX REPLACE " +" ";" words "${paragraph}")
        set(line "")
        foreach(word IN LISTS words)
            string(LENGTH "${line} ${word}" length)
            if(line STREQUAL "")
                set(line "${word}")
            elseif(length GREATER width)
                list(APPEND lines "${line}")
                set(line "${word}")
            else()
                string(APPEND line " ${word}")
            endif()
        endforeach()
        list(APPEND lines "${line}" "")
    endforeach()
    list(POP_BACK lines)
    list(JOIN lines "\\r\\n\" \\\n    \"" joined)
    set(${out} "\"${joined}\"" PARENT_SCOPE)
endfunction()

about_licence_literals(${PROJECT_SOURCE_DIR}/LICENSE 62 HISTORY_LICENCE_LITERALS)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE HISTORY_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
configure_file(${PROJECT_SOURCE_DIR}/cmake/ProductTexts.h.in
    ${PROJECT_BINARY_DIR}/generated/ProductTexts.h @ONLY)
