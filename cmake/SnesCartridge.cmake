# Builds our own Super Nintendo cartridges. The images are the same in every preset. The shared
# start-up code, memory layout and snes.inc are in tests/cartridges/snes/.
find_program(SNES_AS ca65 REQUIRED)
find_program(SNES_LD ld65 REQUIRED)
set(SNES_SUPPORT_DIR "${PROJECT_SOURCE_DIR}/tests/cartridges/snes")

# kestavane_snes_cartridge(NAME SOURCES file.s... [TITLE text] [DEFINES symbol=value...]
#                          [INCLUDES folder...] [DEPENDS file...] [LIBRARIES file.lib...])
# Makes cartridges/NAME.sfc in the build folder, a LoROM of 128 KiB; the target NAME builds it.
# start.s says what the sources define, and which symbols change the header. INCLUDES serve both
# .include and .incbin; DEPENDS names the generated files among those.
function(kestavane_snes_cartridge name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TITLE" "SOURCES;DEFINES;INCLUDES;DEPENDS;LIBRARIES")
    if(NOT arg_TITLE)
        string(TOUPPER "${name}" arg_TITLE)
    endif()
    list(TRANSFORM arg_DEFINES PREPEND -D OUTPUT_VARIABLE options)
    foreach(folder "${SNES_SUPPORT_DIR}" ${arg_INCLUDES})
        cmake_path(ABSOLUTE_PATH folder)
        list(APPEND options -I "${folder}" --bin-include-dir "${folder}")
    endforeach()

    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${name}.objects")
    set(image "${PROJECT_BINARY_DIR}/cartridges/${name}.sfc")
    file(MAKE_DIRECTORY "${folder}" "${PROJECT_BINARY_DIR}/cartridges")
    set(objects)
    foreach(source "${SNES_SUPPORT_DIR}/start.s" ${arg_SOURCES})
        cmake_path(ABSOLUTE_PATH source)
        cmake_path(GET source FILENAME file)
        set(object "${folder}/${file}.o")
        add_custom_command(OUTPUT "${object}" DEPENDS "${source}" ${arg_DEPENDS}
            DEPFILE "${object}.d" VERBATIM
            COMMAND "${SNES_AS}" --cpu 65816 ${options} --create-dep "${object}.d"
                -o "${object}" "${source}")
        list(APPEND objects "${object}")
    endforeach()

    set(layout "${SNES_SUPPORT_DIR}/lorom.cfg")
    set(finish "${SNES_SUPPORT_DIR}/finish_image.py")
    add_custom_command(OUTPUT "${image}" DEPENDS ${objects} "${layout}" "${finish}" VERBATIM
        COMMAND "${SNES_LD}" -C "${layout}" -o "${image}" ${objects} ${arg_LIBRARIES}
        COMMAND "${PYTHON}" "${finish}" "${image}" "${arg_TITLE}")
    add_custom_target(${name} ALL DEPENDS "${image}")
endfunction()

# kestavane_snes_assets(NAME SCRIPT file.py [ARGUMENTS text...])
# Runs a script that writes the files for assets/stage.inc into the folder that it is given last.
# Sets NAME to the arguments that kestavane_snes_cartridge needs to use them.
function(kestavane_snes_assets name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SCRIPT" "ARGUMENTS")
    cmake_path(ABSOLUTE_PATH arg_SCRIPT)
    set(tools "${SNES_SUPPORT_DIR}/assets")
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${name}")
    set(files vram.bin palette.bin hdma.bin sound.bin)
    list(TRANSFORM files PREPEND "${folder}/")
    add_custom_command(OUTPUT ${files} VERBATIM
        DEPENDS "${arg_SCRIPT}" "${tools}/snes_art.py" "${tools}/snes_music.py"
        COMMAND "${CMAKE_COMMAND}" -E env "PYTHONPATH=${tools}"
            "${PYTHON}" -B "${arg_SCRIPT}" ${arg_ARGUMENTS} "${folder}")
    add_custom_target(${name} DEPENDS ${files})
    set(${name} INCLUDES "${tools}" "${folder}" DEPENDS ${name} ${files} PARENT_SCOPE)
endfunction()
