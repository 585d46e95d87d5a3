# Writes a C++ source that holds the bytes of files, for the program to write
# them out again:
#
#   cmake -P embed.cmake OUTPUT NAME FILE [NAME FILE]...
#
# Each file becomes `const EmbeddedText NAME` (report_page_files.h) whose
# pieces, joined, are the file's bytes. A piece is one string literal of at
# most 4000 bytes, under the 4095 that every compiler must take, with every
# byte escaped so that no text of the file can mean anything to the compiler.
cmake_minimum_required(VERSION 3.25)

# CMAKE_ARGV0 to 2 are "cmake -P embed.cmake".
set(output "${CMAKE_ARGV3}")
set(first 4)
math(EXPR last "${CMAKE_ARGC} - 1")

set(piece_bytes 4000)
set(text "// Made by report_page/embed.cmake at build time; edit the files it names instead.\n")
string(APPEND text "#include \"report_page_files.h\"\n\nnamespace report_page {\n")
foreach(name_index RANGE ${first} ${last} 2)
    math(EXPR file_index "${name_index} + 1")
    set(name "${CMAKE_ARGV${name_index}}")
    set(file "${CMAKE_ARGV${file_index}}")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "${file} is missing (three.js comes with `scripts/install-npm-packages`)")
    endif()
    file(SIZE "${file}" size)
    string(APPEND text "\n// ${file}\nstatic const char* const ${name}Pieces[] = {\n")
    set(pieces 0)
    set(offset 0)
    while(offset LESS size OR pieces EQUAL 0)
        file(READ "${file}" hex OFFSET ${offset} LIMIT ${piece_bytes} HEX)
        string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
        string(APPEND text "    \"${escaped}\",\n")
        math(EXPR offset "${offset} + ${piece_bytes}")
        math(EXPR pieces "${pieces} + 1")
    endwhile()
    string(APPEND text "};\nextern const EmbeddedText ${name}{${name}Pieces, ${pieces}};\n")
endforeach()
string(APPEND text "\n} // namespace report_page\n")

# Written only when it changes, so that nothing is compiled again for nothing.
if(EXISTS "${output}")
    file(READ "${output}" previous)
endif()
if(NOT previous STREQUAL text)
    file(WRITE "${output}" "${text}")
endif()
