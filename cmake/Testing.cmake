# How tests are declared. Each runs in a scratch HOME of its own, under a time limit, and carries
# its area's label for `ctest -L`. The tsan preset builds only those marked THREADED.
find_package(GTest CONFIG REQUIRED)
include(GoogleTest)
find_program(PYTHON python3 HINTS /usr/bin REQUIRED) # the one that Debian's modules belong to

set(CONFORMANCE_DIR "${PROJECT_SOURCE_DIR}/../shared/conformance" CACHE PATH
    "Public test data; the tests that need it are skipped where it is absent")
set(TEST_SECONDS 300)

macro(skip_unless_wanted threaded)
    if(KESTAVANE_SANITIZERS STREQUAL "thread" AND NOT ${threaded})
        return()
    endif()
endmacro()

# kestavane_test(NAME LABEL label SOURCES file... [USES target...] [NEEDS target...] [THREADED])
# A GoogleTest program; every case is a process of its own, and the whole program is run as one
# process too (see list_test_programs). NEEDS names what must be built for it
# to run: cartridges, plug-ins, programs.
function(kestavane_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "THREADED" "LABEL" "SOURCES;USES;NEEDS")
    skip_unless_wanted(arg_THREADED)
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE test_main ${arg_USES})
    target_compile_options(${name} PRIVATE -O1) # tests compile far faster so
    if(arg_NEEDS)
        add_dependencies(${name} ${arg_NEEDS})
    endif()
    set_property(GLOBAL APPEND PROPERTY KESTAVANE_TEST_PROGRAMS ${name})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
        PROPERTIES LABELS ${arg_LABEL} TIMEOUT ${TEST_SECONDS})
endfunction()

# kestavane_script_test(NAME LABEL label SCRIPT file.py [CLASS name] [THREADED])
# A Python unittest script, or one class of it, that drives built programs through
# tests/support/harness.py.
function(kestavane_script_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "THREADED" "LABEL;SCRIPT;CLASS" "")
    skip_unless_wanted(arg_THREADED)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    set(environment
        "PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/support"
        "KESTAVANE_BUILD_DIR=${PROJECT_BINARY_DIR}"
        "KESTAVANE_EMULATOR=${emulator}"
        "KESTAVANE_SANITIZERS=${KESTAVANE_SANITIZERS}"
        "CONFORMANCE_DIR=${CONFORMANCE_DIR}")
    add_test(NAME ${name}
        COMMAND "${PYTHON}" -B "${CMAKE_CURRENT_SOURCE_DIR}/${arg_SCRIPT}" -v ${arg_CLASS})
    set_tests_properties(${name} PROPERTIES
        LABELS ${arg_LABEL} TIMEOUT ${TEST_SECONDS} ENVIRONMENT "${environment}")
endfunction()

# Writes tests/programs.txt, the path of every GoogleTest program, once all are declared.
function(list_test_programs)
    get_property(programs GLOBAL PROPERTY KESTAVANE_TEST_PROGRAMS)
    list(TRANSFORM programs REPLACE "(.+)" "$<TARGET_FILE:\\1>")
    list(JOIN programs "\n" listing)
    file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/tests/programs.txt" CONTENT "${listing}\n")
endfunction()
