# Run by the format-check target (cmake -P): every C++ source git tracks must already be as
# clang-format (with the root .clang-format) would write it; nothing is changed on disk.
if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "format-check: clang-format not found (scripts/setup.sh installs it)")
endif()
if(NOT GIT)
    message(FATAL_ERROR "format-check: git not found; the sources to check are the ones it tracks")
endif()

execute_process(
    COMMAND ${GIT} ls-files -- *.cpp *.h
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE files
    OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "format-check: git ls-files failed in ${SOURCE_DIR}")
endif()
string(REPLACE "\n" ";" files "${files}")
list(LENGTH files count)

execute_process(
    COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "format-check: files above are not formatted (run clang-format -i on them)")
endif()
message(STATUS "format-check: ${count} files formatted")
