# Shared compile settings for every target of the project: warnings on and
# treated as errors, and the sanitizers when the sanitizer build is asked for.
function(dorrik_compile_options target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wno-sign-conversion -Werror)
    if(DORRIK_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                                                 -fno-sanitize-recover=undefined
                                                 -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# What Debian builds its programs with (dpkg-buildflags with hardening=+all): the stack protector,
# the checked variants of the C library's functions, and a relocation table read-only from the
# start. A release build leaves its folders out of what the compiler records, so that the same
# sources give the same program wherever they are built. The sanitizer and fuzz trees instrument
# the code themselves.
macro(dorrik_hardening)
    if(NOT DORRIK_SANITIZE AND NOT DORRIK_FUZZ)
        add_compile_options(
            -fstack-protector-strong -Werror=format-security
            # The checks need the optimiser; without it the C library refuses the macro.
            $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
        add_link_options(LINKER:-z,relro LINKER:-z,now)
    endif()
    add_compile_options(
        "$<$<CONFIG:Release,MinSizeRel>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
        "$<$<CONFIG:Release,MinSizeRel>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=.>")
endmacro()

function(dorrik_settings target)
    dorrik_compile_options(${target})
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

# The Qt and test framework headers that most sources parse are compiled once, not once per
# source: most of the build's time went to parsing them again and again.
function(dorrik_precompile target)
    if(NOT DORRIK_PRECOMPILE)
        return()
    endif()
    # A target without Qt has too little to parse to gain from one.
    dorrik_links_to(${target} Qt6::Core qt)
    if(NOT qt)
        return()
    endif()
    set(headers <QString> <QObject> <QByteArray> <QFile> <functional> <memory> <optional>
                <vector> <string>)
    set(kind core)
    set(links Qt6::Core)
    dorrik_links_to(${target} Qt6::Widgets widgets)
    if(widgets)
        list(APPEND headers <QApplication> <QWidget> <QImage> <QPainter> <QTimer>)
        set(kind widgets)
        set(links Qt6::Widgets)
    endif()
    dorrik_links_to(${target} GTest::gtest gtest)
    if(gtest)
        list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
        string(APPEND kind _gtest)
        list(APPEND links GTest::gtest GTest::gmock)
    endif()
    # GCC takes a header compiled for another target when the options match and the macros that
    # differ (the Qt modules each target links) do not touch it; clang refuses any difference, and
    # the flags pkg-config gives a target are its own (linked, or only their headers and flags
    # taken). Such a target compiles its own header, where it has sources enough to gain from it.
    get_target_property(linked ${target} LINK_LIBRARIES)
    get_target_property(options ${target} COMPILE_OPTIONS)
    set(own_flags ${linked} ${options})
    list(FILTER own_flags INCLUDE REGEX "PkgConfig::")
    if(own_flags OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        list(LENGTH sources count)
        if(count GREATER 1)
            target_precompile_headers(${target} PRIVATE ${headers})
        endif()
        return()
    endif()
    # Targets of one kind share a header compiled once, by a target that only links what they
    # link, so that reusing it makes none of the project's targets wait for another.
    set(donor dorrik_precompiled_${kind})
    if(NOT TARGET ${donor})
        set(source ${PROJECT_BINARY_DIR}/${donor}.cpp)
        # Left untouched by a new configure, so its object is not compiled again.
        file(CONFIGURE OUTPUT ${source} CONTENT "")
        add_library(${donor} OBJECT ${source})
        set_target_properties(${donor} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        target_link_libraries(${donor} PRIVATE ${links})
        dorrik_compile_options(${donor})
        target_precompile_headers(${donor} PRIVATE ${headers})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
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
