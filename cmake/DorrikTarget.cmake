# Shared compile settings for every target of the project: warnings on and
# treated as errors, and the sanitizers when the sanitizer build is asked for.
function(dorrik_settings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wno-sign-conversion -Werror)
    if(DORRIK_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                                                 -fno-sanitize-recover=undefined
                                                 -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# One library per folder; NAME is the target, the rest are its sources.
function(dorrik_library name)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    dorrik_settings(${name})
endfunction()

# One test executable per folder, registered with ctest.
function(dorrik_test name)
    add_executable(${name} ${ARGN})
    dorrik_settings(${name})
    target_link_libraries(${name} PRIVATE dorrik_test_support)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8")
endfunction()
