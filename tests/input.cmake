# Clicks and closes during a run, made the way the platform delivers them: through Qt's
# window-system queue on the offscreen platform, and as a user makes them on a real X server.
quorlen_add_widgets_test(input_queue_test InputDuringRunTest.cpp
    LIBS quorlen_app quorlen_completion_plain quorlen_test_queued_input Qt5::Test)

# On an X server of the test's own (Xvfb, started by its main), through Qt's xcb platform:
# mouse clicks through the XTest extension and the window manager's WM_DELETE_WINDOW request.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_package(X11 REQUIRED)
    if(NOT X11_Xtst_FOUND)
        message(FATAL_ERROR "The X input tests need the XTest library (libxtst-dev)")
    endif()
    add_library(quorlen_test_x_server STATIC support/x11/XvfbTestMain.cpp
        support/x11/XServerUserInput.cpp)
    target_include_directories(quorlen_test_x_server PUBLIC
        ${CMAKE_CURRENT_SOURCE_DIR}/support/widgets)
    target_link_libraries(quorlen_test_x_server PUBLIC
        Qt5::Widgets Qt5::GuiPrivate X11::X11 X11::Xtst GTest::gtest)

    add_executable(x_input_test InputDuringRunTest.cpp)
    target_link_libraries(x_input_test PRIVATE
        quorlen_test_x_server quorlen_test_leak_suppressions quorlen_test_support_widgets
        quorlen_app quorlen_completion_plain Qt5::Test)
    # Each test runs in a process of its own, with an X server of its own.
    gtest_discover_tests(x_input_test
        PROPERTIES TIMEOUT ${QUORLEN_TEST_TIMEOUT} DISCOVERY_TIMEOUT 30)

    # The close request through one of the run's boxes, which Qt alone would drop.
    add_executable(close_through_box_test CloseThroughBoxTest.cpp)
    target_link_libraries(close_through_box_test PRIVATE
        quorlen_test_x_server quorlen_test_leak_suppressions quorlen_test_support_widgets
        quorlen_app quorlen_completion_plain)
    gtest_discover_tests(close_through_box_test
        PROPERTIES TIMEOUT ${QUORLEN_TEST_TIMEOUT} DISCOVERY_TIMEOUT 30)
endif()

# The same on Windows, through Windows' own input (SendInput, and the close box's
# WM_SYSCOMMAND posted to the window) with Qt's windows platform. Under Wine the windows show
# on the one X server that scripts/test-windows runs the suite on, as on one desktop: these
# tests run one at a time, since a click goes wherever the pointer is.
if(WIN32)
    add_library(quorlen_test_windows_input STATIC support/windows/WindowsUserInput.cpp)
    target_include_directories(quorlen_test_windows_input PUBLIC
        ${CMAKE_CURRENT_SOURCE_DIR}/support/widgets)
    target_link_libraries(quorlen_test_windows_input PUBLIC Qt5::Widgets PRIVATE Qt5::GuiPrivate)
    function(quorlen_add_windows_input_test name source)
        add_executable(${name} ${source})
        target_link_libraries(${name} PRIVATE
            quorlen_test_main_widgets quorlen_test_leak_suppressions quorlen_test_support_widgets
            quorlen_test_windows_input quorlen_app quorlen_completion_plain Qt5::Test)
        # Qt's own option, since Wine leaves the QT_ variables out of a program's environment.
        gtest_discover_tests(${name} EXTRA_ARGS -platform windows
            PROPERTIES RUN_SERIAL TRUE TIMEOUT ${QUORLEN_TEST_TIMEOUT} DISCOVERY_TIMEOUT 60)
    endfunction()
    quorlen_add_windows_input_test(windows_input_test InputDuringRunTest.cpp)
    quorlen_add_windows_input_test(windows_close_through_box_test CloseThroughBoxTest.cpp)
endif()
