# What the Windows files need of the compiler's runtime.
#
# The C++ library is linked into each file. GCC's unwinder is not: linked in
# statically, every file would get its own, which knows only that file's
# frames, and an exception thrown in sicppsdk.dll (std::bad_alloc in the
# middle of a plug-in callback, the error of a plug-in that cannot be
# loaded) would end the process instead of reaching its handler. The one
# shared unwinder, libgcc_s_dw2-1.dll, goes beside the files that need it,
# with the thread library that it and the C++ library use,
# libwinpthread-1.dll: one copy of it, since the unwinder needs the DLL
# anyway.
add_link_options(-static-libstdc++)

set(TESSARIN_WINDOWS_RUNTIME)
foreach(runtime libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(
        COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "The compiler has no ${runtime} to ship")
    endif()
    configure_file(${path} ${PROJECT_BINARY_DIR}/${runtime} COPYONLY)
    list(APPEND TESSARIN_WINDOWS_RUNTIME ${PROJECT_BINARY_DIR}/${runtime})
endforeach()
