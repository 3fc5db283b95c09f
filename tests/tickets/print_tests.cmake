# Ticket printouts, vehicles on site and the ticket list.
kv_add_test(test_ticket_layout SOURCES test_ticket_layout.cpp
            LIBS kv_tickets kv_test_output LABELS print)
kv_add_test(test_printed_tickets SOURCES test_printed_tickets.cpp
            LIBS kv_tickets kv_test_output LABELS print)
kv_add_test(test_ticket_lists SOURCES test_ticket_lists.cpp
            LIBS kv_tickets kv_test_registers kv_app LABELS db ui)
kv_add_test(test_ticket_list_indexes SOURCES test_ticket_list_indexes.cpp
            LIBS kv_tickets kv_test_db LABELS db)
