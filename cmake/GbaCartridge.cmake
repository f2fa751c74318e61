# Builds our own Game Boy Advance cartridges, and the small BIOS that runs them. The images are the
# same in every preset. Shared start-up code and hardware.h are in tests/cartridges/gba/.
find_program(GBA_CC clang REQUIRED)
find_program(GBA_AS arm-none-eabi-as REQUIRED)
find_program(GBA_LD arm-none-eabi-ld REQUIRED)
find_program(GBA_OBJCOPY arm-none-eabi-objcopy REQUIRED)
set(GBA_SUPPORT_DIR "${PROJECT_SOURCE_DIR}/tests/cartridges/gba")

# Compiles C or assembly sources for `name`, and sets `objects` in the caller.
function(gba_compile name c_options)
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${name}.objects")
    file(MAKE_DIRECTORY "${folder}")
    set(objects)
    foreach(source ${ARGN})
        cmake_path(ABSOLUTE_PATH source)
        cmake_path(GET source FILENAME file)
        set(object "${folder}/${file}.o")
        if(file MATCHES "\\.c$")
            set(tool "${GBA_CC}" --target=armv4t-none-eabi -mcpu=arm7tdmi -std=c17 -O2 -ffreestanding
                -ffunction-sections -Wall -Wextra -Werror ${c_options} -MD -MF "${object}.d" -c)
        else()
            set(tool "${GBA_AS}" -mcpu=arm7tdmi --fatal-warnings --MD "${object}.d"
                -I "${CMAKE_CURRENT_SOURCE_DIR}")
        endif()
        add_custom_command(OUTPUT "${object}" DEPENDS "${source}" DEPFILE "${object}.d"
            COMMAND ${tool} -I "${GBA_SUPPORT_DIR}" -o "${object}" "${source}" VERBATIM)
        list(APPEND objects "${object}")
    endforeach()
    set(objects ${objects} PARENT_SCOPE)
endfunction()

# Links `objects` into a raw image, which the target `name` builds.
function(gba_link name image)
    set(elf "${CMAKE_CURRENT_BINARY_DIR}/${name}.elf")
    cmake_path(GET image PARENT_PATH folder)
    file(MAKE_DIRECTORY "${folder}")
    add_custom_command(OUTPUT "${image}" DEPENDS ${objects} "${GBA_SUPPORT_DIR}/cartridge.ld"
        COMMAND "${GBA_LD}" --no-warn-rwx-segments -z noexecstack ${ARGN} -o "${elf}" ${objects}
        COMMAND "${GBA_OBJCOPY}" -O binary "${elf}" "${image}" VERBATIM)
    add_custom_target(${name} ALL DEPENDS "${image}")
endfunction()

# kestavane_gba_cartridge(NAME SOURCES file.c|file.s... [ARM] [DEFINES macro[=value]...])
# Makes cartridges/NAME.gba in the build folder; the target NAME also builds the BIOS. The sources
# define main(), which starts in system mode. C is compiled as Thumb, or with ARM as ARM code.
function(kestavane_gba_cartridge name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "ARM" "" "SOURCES;DEFINES")
    list(TRANSFORM arg_DEFINES PREPEND -D OUTPUT_VARIABLE options)
    if(NOT arg_ARM)
        list(APPEND options -mthumb)
    endif()
    gba_compile(${name} "${options}"
        "${GBA_SUPPORT_DIR}/start.s" "${GBA_SUPPORT_DIR}/compiler_support.c" ${arg_SOURCES})
    gba_link(${name} "${PROJECT_BINARY_DIR}/cartridges/${name}.gba"
        --gc-sections -T "${GBA_SUPPORT_DIR}/cartridge.ld")
    add_dependencies(${name} gba_bios)
endfunction()

# The target gba_bios makes system/gba_bios.bin in the build folder.
block()
    gba_compile(gba_bios "" "${GBA_SUPPORT_DIR}/bios.s")
    gba_link(gba_bios "${PROJECT_BINARY_DIR}/system/gba_bios.bin" -Ttext=0)
endblock()
