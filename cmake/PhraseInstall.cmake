# SPDX-License-Identifier: Apache-2.0
# Installation helper shared by the folders that install documents.
#
# phrase_install_gzipped(<source> <destination> [RENAME <name>]) installs a
# document compressed as Debian's policy asks for manual pages and changelogs:
# gzip -9n, so that the archive holds no file name or time stamp and every
# build gives the same bytes. The file installed is <name>.gz (<name> defaults
# to the source's file name); without gzip the source is installed
# uncompressed as <name>.
find_program(GZIP_EXECUTABLE gzip)

function(phrase_install_gzipped source destination)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "RENAME" "")
    get_filename_component(source ${source} ABSOLUTE)
    get_filename_component(name ${source} NAME)
    if(arg_RENAME)
        set(name ${arg_RENAME})
    endif()
    if(NOT GZIP_EXECUTABLE)
        install(FILES ${source} DESTINATION ${destination} RENAME ${name})
        return()
    endif()
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${GZIP_EXECUTABLE} -9n -c ${source} > ${compressed}
        DEPENDS ${source} VERBATIM)
    string(MAKE_C_IDENTIFIER "gzip_${name}" target)
    add_custom_target(${target} ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${destination})
endfunction()
