# Debian's header-only libraries serve any target, but the folder they live
# in, /usr/include, also holds the build machine's C library, which must not
# come before the target's. For a cross build each library's headers are
# reached through a folder of their own, and find_package finds a config
# here that makes the library's usual target from it.
set(TESSARIN_HEADER_LIBRARIES ${PROJECT_BINARY_DIR}/header-libraries)

# name: the package; target: its target; headers: what it puts in /usr/include.
function(tessarin_header_library name target)
    set(include ${TESSARIN_HEADER_LIBRARIES}/${name}/include)
    file(MAKE_DIRECTORY ${include})
    foreach(header ${ARGN})
        file(CREATE_LINK /usr/include/${header} ${include}/${header} SYMBOLIC)
    endforeach()
    file(WRITE ${TESSARIN_HEADER_LIBRARIES}/${name}/${name}Config.cmake
        "if(NOT TARGET ${target})\n"
        "    add_library(${target} INTERFACE IMPORTED)\n"
        "    target_include_directories(${target} SYSTEM INTERFACE ${include})\n"
        "endif()\n")
    set(${name}_DIR ${TESSARIN_HEADER_LIBRARIES}/${name} CACHE PATH "" FORCE)
endfunction()

tessarin_header_library(CLI11 CLI11::CLI11 CLI)
tessarin_header_library(nlohmann_json nlohmann_json::nlohmann_json nlohmann)
tessarin_header_library(TinyGLTFHeader tinygltf::header tiny_gltf.h)
