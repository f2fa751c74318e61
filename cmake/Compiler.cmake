# Language, warnings, optimisation and sanitizers: the same for every target.
set(KESTAVANE_SANITIZERS "" CACHE STRING "What to pass to -fsanitize=, if anything")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release)
endif()
set(CMAKE_CXX_FLAGS_RELEASE -O2)

# Records and driver tables name only the fields that they use.
add_compile_options(-Wall -Wextra -Wshadow -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # gcc 12 sees overlapping copies in plain std::string concatenation.
    add_compile_options(-Wno-restrict -Wno-psabi)
endif()
add_compile_definitions(_FILE_OFFSET_BITS=64)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^mips")
    set(KESTAVANE_MIPS ON)
    # Recompiled code keeps guest registers in gp and t9 and reaches the program by plain jumps,
    # so programs are not position-independent. That also saves instructions in every function.
    add_compile_options(-march=mips32r2 -mplt -fno-pie)
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

if(KESTAVANE_SANITIZERS)
    set(CMAKE_CXX_FLAGS_RELEASE "-O1 -g1 -fno-omit-frame-pointer")
    add_compile_options(-fsanitize=${KESTAVANE_SANITIZERS} -fno-sanitize-recover=all)
    # A shared pointer made in src/ has no type information for this check to find in a test.
    add_compile_options(-fno-sanitize=vptr)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=${KESTAVANE_SANITIZERS})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # Instrumented code misleads the flow analysis; the other presets keep this warning.
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
endif()

find_program(CCACHE ccache)
if(CCACHE)
    # Relative paths let several checkouts share one cache.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1 "${CCACHE}")
endif()
