# GoogleTest from Debian's source package, built by whichever compiler is in
# use, and the one way our test programs are declared.
set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
if(MINGW)
    # The cross compiler's Win32 thread model has no std::mutex, on which
    # GoogleTest builds the one class its thread helpers need: ours instead.
    set(notification ${PROJECT_SOURCE_DIR}/tests/support/GoogleTestNotification)
    target_sources(gtest PRIVATE ${notification}.cpp)
    target_compile_definitions(gtest PUBLIC GTEST_HAS_NOTIFICATION_=1)
    target_compile_options(gtest PUBLIC "SHELL:-include ${notification}.h")
endif()
include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh)
endif()

# A test that hangs fails after this long instead of CTest's 1,500 s. One
# test of a program, Wine's start included, takes a few seconds at most on a
# loaded machine; a test that needs longer says so with its own TIMEOUT.
set(HISTORY_TEST_TIMEOUT 30)

# A GoogleTest program whose tests ctest finds in it when it runs them:
#   add_gtest_program(name SOURCES ... [LIBRARIES ...] [DEPENDS ...]
#                     [PROPERTIES ...] [NO_MAIN])
# DEPENDS names what it loads at run time; PROPERTIES go to each test, a
# TIMEOUT among them replacing HISTORY_TEST_TIMEOUT; a NO_MAIN program has a
# main of its own.
function(add_gtest_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "NO_MAIN" "" "SOURCES;LIBRARIES;DEPENDS;PROPERTIES")
    add_executable(${name} ${arg_SOURCES})
    set(main GTest::gtest_main)
    if(arg_NO_MAIN)
        set(main GTest::gtest)
    endif()
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} history_options ${main})
    if(arg_DEPENDS)
        add_dependencies(${name} ${arg_DEPENDS})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
        PROPERTIES TIMEOUT ${HISTORY_TEST_TIMEOUT} ${arg_PROPERTIES})
endfunction()
