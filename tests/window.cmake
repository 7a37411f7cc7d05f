# The main window: layout, pickers, grade and subject choice.
quorlen_add_widgets_test(window_test
    WindowLayoutTest.cpp
    PickersTest.cpp
    SelectionTest.cpp
    LIBS quorlen_app quorlen_completion_plain Qt5::Test)
