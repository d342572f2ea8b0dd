# One library per source folder, sources picked up by glob so a new unit
# needs no edit here. Usage: velmar_library(name DEPS lib...)
function(velmar_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    if(srcs)
        add_library(${name} STATIC ${srcs})
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    else()
        # A folder whose units have not landed yet.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/..)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# One test executable per test_*.cpp in the calling folder, each registered
# in CTest with the GUI tests running offscreen.
# Usage: velmar_tests(LIBS lib... [TIMEOUT seconds])
function(velmar_tests)
    cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
    file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fixture.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*_fixture.h)
    foreach(t ${tests})
        get_filename_component(n ${t} NAME_WE)
        add_executable(${n} ${t} ${helpers})
        target_include_directories(${n} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
            ${PROJECT_SOURCE_DIR}/tests)
        target_link_libraries(${n} PRIVATE ${ARG_LIBS} Qt6::Test)
        add_test(NAME ${n} COMMAND ${n})
        set_tests_properties(${n} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endforeach()
endfunction()

# Adds every subfolder that has a CMakeLists.txt.
macro(velmar_subdirs)
    file(GLOB _subs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(_s ${_subs})
        if(IS_DIRECTORY ${_s} AND EXISTS ${_s}/CMakeLists.txt
                AND NOT _s MATCHES "/common$")
            add_subdirectory(${_s})
        endif()
    endforeach()
endmacro()
