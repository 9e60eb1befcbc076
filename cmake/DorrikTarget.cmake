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
    # Decided once the folder has named the target's libraries. A deferred call reads its
    # arguments when it runs, so the name is written into it now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL dorrik_precompile [[${target}]])")
endfunction()

# Whether the target reaches the given library through its links.
function(dorrik_links_to target library result)
    set(seen ${target})
    set(pending ${target})
    set(found FALSE)
    while(pending)
        list(POP_FRONT pending current)
        if(current STREQUAL library)
            set(found TRUE)
            break()
        endif()
        if(NOT TARGET ${current})
            continue()
        endif()
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            set(current ${aliased})
        endif()
        set(links)
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(more ${current} ${property})
            if(more)
                list(APPEND links ${more})
            endif()
        endforeach()
        foreach(link IN LISTS links)
            # A static library's private links are listed as $<LINK_ONLY:name>.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(NOT link IN_LIST seen)
                list(APPEND seen ${link})
                list(APPEND pending ${link})
            endif()
        endforeach()
    endwhile()
    set(${result} ${found} PARENT_SCOPE)
endfunction()

# The Qt and test framework headers that most sources parse are compiled once per target, not
# once per source: most of the build's time went to parsing them again and again. Targets with
# a single source gain nothing and are left alone.
function(dorrik_precompile target)
    if(NOT DORRIK_PRECOMPILE)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count LESS 2)
        return()
    endif()
    set(headers <QString> <QObject> <QByteArray> <QFile> <functional> <memory> <optional>
                <vector> <string>)
    dorrik_links_to(${target} Qt6::Widgets widgets)
    if(widgets)
        list(APPEND headers <QApplication> <QWidget> <QImage> <QPainter> <QTimer>)
    endif()
    dorrik_links_to(${target} GTest::gtest gtest)
    if(gtest)
        list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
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
