# kx_add_test(NAME SOURCES ... LIBS ...): one GoogleTest binary per library, one CTest test per
# suite, so CTest runs suites in parallel and its timings name a slow one. The suites are listed
# after each build of the binary (GTestSuites.cmake); CTest reads the list when it starts.
function(kx_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    # Every test program fails the running test on a failed assertion that the message loop caught.
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/CaughtAssertions.cpp
                           ${PROJECT_SOURCE_DIR}/tests/support/TestTempFolder.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    # The tests' own code is mostly the test framework's macros: optimising it less takes a third
    # off its compile time (under the sanitizers, not optimising it at all two thirds), while the
    # libraries under test keep the build's optimisation.
    if(KX_SANITIZE)
        target_compile_options(${name} PRIVATE -O0)
    elseif(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
        target_compile_options(${name} PRIVATE -O1)
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})

    set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -D TEST_BINARY=$<TARGET_FILE:${name}> -D TEST_NAME=${name}
                -D WORKING_DIR=${CMAKE_CURRENT_SOURCE_DIR} -D OUTPUT=${suites}
                -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/GTestSuites.cmake
        BYPRODUCTS ${suites}
        VERBATIM)
    # Before the first build there is no list yet; a failing test named so stands in for the suites.
    set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
    file(CONFIGURE OUTPUT ${include} CONTENT [=[
if(EXISTS "@suites@")
    include("@suites@")
else()
    add_test(@name@_NOT_BUILT "@CMAKE_COMMAND@" -E false)
endif()
]=] @ONLY)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# kx_optimise_across_files(TARGET...): a library of the data core is compiled for the optimisation
# across files, a program is linked with it (see KX_CROSS_FILE_OPTIMISATION).
function(kx_optimise_across_files)
    if(NOT KX_CROSS_FILE_OPTIMISATION)
        return()
    endif()
    foreach(target ${ARGN})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            set_property(TARGET ${target} PROPERTY KX_CROSS_FILE_LINK ON)
        else()
            target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
        endif()
    endforeach()
endfunction()

# kx_add_bench(NAME SOURCES ... LIBS ... [INCLUDES ...]): a Google Benchmark program; never run as
# a test.
function(kx_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${ARG_INCLUDES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
