# The ticket record, saving and numbering, and the ticket window.
kv_add_test(test_ticket_store SOURCES test_ticket_store.cpp ticket_fixture.h
            LIBS kv_tickets kv_test_registers LABELS db)
