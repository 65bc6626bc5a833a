# The full-screen viewer, part of the main window's library.
target_sources(dedidore_ui_main PRIVATE ${CMAKE_CURRENT_LIST_DIR}/full_screen_viewer.cpp)
