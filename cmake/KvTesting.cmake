# kv_add_test(<name> SOURCES ... LIBS ... LABELS ... [RESOURCE_LOCK ...] [SCREEN <w>x<h>] [OWN_MAIN])
# Builds one GoogleTest executable over the shared Qt-aware main (unless OWN_MAIN) and registers it
# with CTest, offscreen, with the screenshot folder and the database address. SCREEN gives the
# offscreen screen that size instead of the platform's default one.
function(kv_add_test name)
    cmake_parse_arguments(ARG "OWN_MAIN" "SCREEN" "SOURCES;LIBS;LABELS;RESOURCE_LOCK" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE kv_options kv_test_support ${ARG_LIBS})
    if(NOT ARG_OWN_MAIN)
        target_link_libraries(${name} PRIVATE kv_test_main)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set(platform "offscreen")
    if(ARG_SCREEN)
        string(REGEX MATCH "^([0-9]+)x([0-9]+)$" screen_size "${ARG_SCREEN}")
        if(NOT screen_size)
            message(FATAL_ERROR "kv_add_test(${name}): SCREEN wants <width>x<height>")
        endif()
        set(screen_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_screen.json")
        file(WRITE "${screen_file}" "{\"screens\": [{\"name\": \"${ARG_SCREEN}\", \"x\": 0, \"y\": 0, \"width\": ${CMAKE_MATCH_1}, \"height\": ${CMAKE_MATCH_2}, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n")
        set(platform "offscreen:configfile=${screen_file}")
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS "${ARG_LABELS}"
        TIMEOUT 600
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};KELVAMORAN_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots;KELVAMORAN_BUILD_DIR=${CMAKE_BINARY_DIR};KELVAMORAN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    if(ARG_RESOURCE_LOCK)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
endfunction()
