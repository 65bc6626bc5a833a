dedidore_add_widget_test(entry_window_tests
  SOURCES entry/batch_entry_window_test.cpp entry/new_database_window_test.cpp
  LIBS dedidore_ui_entry)
