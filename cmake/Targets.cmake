# How the areas of src/ become targets.

# kestavane_library(NAME SOURCES file... [USES target...])
# An area that knows only what it USES: the common library, the database, a core. Its tests link
# nothing else, so a call in the wrong direction fails the build.
function(kestavane_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES")
    add_library(${name} STATIC ${arg_SOURCES})
    target_link_libraries(${name} PUBLIC api ${arg_USES})
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
endfunction()

# kestavane_frontend_area(NAME SOURCES file... [USES target...])
# An area of the frontend. The fronts and the runtime call each other, so they are linked as one
# group, the target `frontend`; USES names only what lies outside that group.
function(kestavane_frontend_area name)
    kestavane_library(${name} ${ARGN})
    target_link_libraries(${name} PUBLIC common)
    set_property(GLOBAL APPEND PROPERTY KESTAVANE_FRONTEND_AREAS ${name})
endfunction()

# Makes `frontend` of all the areas declared so far.
function(kestavane_group_frontend)
    get_property(areas GLOBAL PROPERTY KESTAVANE_FRONTEND_AREAS)
    add_library(frontend INTERFACE)
    if(areas)
        target_link_libraries(frontend INTERFACE "$<LINK_GROUP:RESCAN,${areas}>")
    endif()
endfunction()

function(add_subdirectories)
    foreach(folder ${ARGN})
        add_subdirectory(${folder})
    endforeach()
endfunction()
