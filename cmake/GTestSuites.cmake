# Run after a test binary is built (cmake -P, from kx_add_test): writes OUTPUT with one CTest test
# per GoogleTest suite of TEST_BINARY, named TEST_NAME.Suite and running Suite.* only.
# The binary is listed with no display in its environment: every test binary runs on the headless
# backend, and listing must not depend on the machine that builds having a desktop.
foreach(var TEST_BINARY TEST_NAME WORKING_DIR OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "GTestSuites.cmake: ${var} is not set")
    endif()
endforeach()

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
            ${TEST_BINARY} --gtest_list_tests
    WORKING_DIRECTORY ${WORKING_DIR}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    TIMEOUT 60)
if(NOT result EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "${TEST_BINARY} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# Suite lines stand at the start of a line and end in a dot, before an optional "# TypeParam"
# comment; test lines are indented. Anything else (the runner's banner) is skipped.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(count 0)
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
        continue()
    endif()
    set(test "${TEST_NAME}.${CMAKE_MATCH_1}")
    string(APPEND script
        "add_test([==[${test}]==] [==[${TEST_BINARY}]==] --gtest_brief=1 [==[--gtest_filter=${CMAKE_MATCH_1}.*]==])\n"
        "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==] LABELS ${TEST_NAME})\n")
    math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "${TEST_BINARY} lists no test suites:\n${listing}")
endif()
file(WRITE ${OUTPUT} "${script}")
