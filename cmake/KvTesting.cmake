# kv_add_test(<name> SOURCES ... LIBS ... LABELS ... [RESOURCE_LOCK ...] [OWN_MAIN])
# Builds one GoogleTest executable over the shared Qt-aware main (unless OWN_MAIN) and registers it
# with CTest, offscreen, with the screenshot folder and the database address.
function(kv_add_test name)
    cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LIBS;LABELS;RESOURCE_LOCK" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE kv_options kv_test_support ${ARG_LIBS})
    if(NOT ARG_OWN_MAIN)
        target_link_libraries(${name} PRIVATE kv_test_main)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        LABELS "${ARG_LABELS}"
        TIMEOUT 600
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELVAMORAN_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots;KELVAMORAN_BUILD_DIR=${CMAKE_BINARY_DIR};KELVAMORAN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    if(ARG_RESOURCE_LOCK)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
endfunction()
