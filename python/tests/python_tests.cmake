# The package's tests, run by pytest in the system's python3 against the
# package built here and tessarin-host beside it. pytest's exit status 5 (no
# test collected) fails as any other does.
set(TESSARIN_PYTEST_ENV
    PYTHONPATH=${PROJECT_BINARY_DIR}/python
    TESSARIN_HOST=$<TARGET_FILE:tessarin-host>
    TESSARIN_EXAMPLES=${PROJECT_SOURCE_DIR}/examples
    PYTHONDONTWRITEBYTECODE=1)
# A sanitized module runs in an unsanitized python only with the sanitizer's
# runtime loaded first, and the C++ runtime whose exceptions it intercepts;
# the leaks python leaves at its exit are its own.
if(CMAKE_CXX_FLAGS MATCHES "sanitize=address")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
        OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so
        OUTPUT_VARIABLE cxx_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND TESSARIN_PYTEST_ENV "LD_PRELOAD=${asan_runtime} ${cxx_runtime}"
        ASAN_OPTIONS=detect_leaks=0)
endif()

function(tessarin_pytest name file)
    add_test(NAME ${name}
        COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider
            ${CMAKE_CURRENT_SOURCE_DIR}/tests/${file} ${ARGN})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${TESSARIN_PYTEST_ENV}")
endfunction()

tessarin_pytest(PythonModuleChecksFilesAndArrays test_module.py)
tessarin_pytest(PythonModuleGivesTheHostsAnswers test_differential.py)
tessarin_pytest(DaskExampleGivesTheHostsRecords test_dask_example.py)
set_tests_properties(DaskExampleGivesTheHostsRecords PROPERTIES PROCESSORS 4)
