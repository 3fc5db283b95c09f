# The ticket record, saving and numbering, and the ticket window.
kv_add_test(test_ticket_store SOURCES test_ticket_store.cpp ticket_fixture.h
            LIBS kv_tickets kv_test_registers LABELS db)
add_library(kv_test_ticket_window STATIC window_fixture.cpp window_fixture.h ticket_fixture.h)
target_link_libraries(kv_test_ticket_window PUBLIC kv_options kv_test_registers kv_tickets
                                                   kv_test_output)
kv_add_test(test_ticket_window_weighing SOURCES test_ticket_window_weighing.cpp
            LIBS kv_test_ticket_window LABELS db ui serial print)
add_dependencies(test_ticket_window_weighing kelvamoran-scale-sim)
add_executable(ticket_save_helper ticket_save_helper.cpp ticket_fixture.h)
target_link_libraries(ticket_save_helper PRIVATE kv_options kv_test_db kv_tickets)
kv_add_test(test_ticket_numbering_shared SOURCES test_ticket_numbering_shared.cpp
            LIBS kv_test_db LABELS db)
add_dependencies(test_ticket_numbering_shared ticket_save_helper)
kv_add_test(test_ticket_window_operator SOURCES test_ticket_window_operator.cpp
            LIBS kv_test_ticket_window kv_app LABELS db ui print)
add_dependencies(test_ticket_window_operator kelvamoran-scale-sim)
kv_add_test(test_ticket_window_scale_lost SOURCES test_ticket_window_scale_lost.cpp
            LIBS kv_test_ticket_window LABELS db ui serial print)
add_dependencies(test_ticket_window_scale_lost kelvamoran-scale-sim)
# The windows on a 1280 x 1024 screen, as the platform's offscreen screen.
kv_add_test(test_ticket_window_screen SOURCES test_ticket_window_screen.cpp
            LIBS kv_test_ticket_window LABELS db ui)
set_property(TEST test_ticket_window_screen APPEND PROPERTY ENVIRONMENT
             "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/screen_1280x1024.json")
# Weights and prices as stored and printed: every scale model through the
# window, the weighings refused, and the price of each pricing mode.
kv_add_test(test_ticket_rules SOURCES test_ticket_rules.cpp LIBS kv_tickets LABELS unit)
kv_add_test(test_ticket_window_weights SOURCES test_ticket_window_weights.cpp
            LIBS kv_test_ticket_window kv_scale_sim LABELS db ui serial print)
add_dependencies(test_ticket_window_weights kelvamoran-scale-sim)
kv_add_test(test_ticket_window_prices SOURCES test_ticket_window_prices.cpp
            LIBS kv_test_ticket_window LABELS db ui print)
# Settings that change what the ticket window does, one case each.
kv_add_test(test_ticket_window_settings SOURCES test_ticket_window_settings.cpp
            LIBS kv_test_ticket_window LABELS db ui serial print)
add_dependencies(test_ticket_window_settings kelvamoran-scale-sim)
# Operators signed in at their levels, through the ticket, register and main windows.
kv_add_test(test_ticket_window_access SOURCES test_ticket_window_access.cpp
            LIBS kv_test_ticket_window kv_access kv_audit kv_app LABELS db ui)
