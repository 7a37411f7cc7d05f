# The main window: layout, pickers, grade and subject choice.
quorlen_add_widgets_test(window_test
    WindowLayoutTest.cpp
    PickersTest.cpp
    SelectionTest.cpp
    LIBS quorlen_app quorlen_completion_plain Qt5::Test)

# The window at Windows' display scaling: 100 %, 125 %, 150 % and 200 %, each a run of its own
# (the dpi is fixed before the application object exists). The layout's own tests run there
# too: its geometry is in the layout's pixels at any scaling.
add_executable(scaled_window_test ScaledWindowTest.cpp WindowLayoutTest.cpp)
target_link_libraries(scaled_window_test PRIVATE
    quorlen_test_main_scaled_widgets quorlen_test_leak_suppressions quorlen_test_support_widgets
    quorlen_test_text_room quorlen_app quorlen_completion_plain Qt5::Test)
foreach(dpi 96 120 144 192)
    gtest_discover_tests(scaled_window_test TEST_SUFFIX "/${dpi}dpi"
        PROPERTIES ENVIRONMENT "QT_FONT_DPI=${dpi}" TIMEOUT ${QUORLEN_TEST_TIMEOUT}
        DISCOVERY_TIMEOUT 30)
endforeach()

# The window and its boxes with Qt's own texts in Chinese, as the program starts; the layout's
# tests run here too. On Windows the translation lies beside the program, as in the zip.
quorlen_add_widgets_test(chinese_qt_texts_test ChineseQtTextsTest.cpp WindowLayoutTest.cpp
    LIBS quorlen_app quorlen_completion_plain Qt5::Test)
if(WIN32)
    set(qt_chinese "")
    foreach(part IN LISTS QUORLEN_WINDOWS_PARTS)
        if(EXISTS ${part}/translations/qtbase_zh_CN.qm)
            set(qt_chinese ${part}/translations/qtbase_zh_CN.qm)
        endif()
    endforeach()
    if(NOT qt_chinese)
        message(FATAL_ERROR "No Windows part holds translations/qtbase_zh_CN.qm (scripts/windows-parts)")
    endif()
    add_custom_command(TARGET chinese_qt_texts_test POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_chinese}
            $<TARGET_FILE_DIR:chinese_qt_texts_test>)
endif()

# The program closed while a download manager it started keeps running, in a process of its
# own, so that the download manager is looked at after the program has ended.
add_executable(quorlen_close_leaves_download_manager_probe CloseLeavesDownloadManagerProbe.cpp)
target_link_libraries(quorlen_close_leaves_download_manager_probe PRIVATE
    quorlen_app quorlen_completion_plain quorlen_test_leak_suppressions Qt5::GuiPrivate)
quorlen_add_core_test(close_leaves_download_manager_test CloseLeavesDownloadManagerTest.cpp)
target_compile_definitions(close_leaves_download_manager_test PRIVATE
    QUORLEN_CLOSE_PROBE="$<TARGET_FILE:quorlen_close_leaves_download_manager_probe>")
add_dependencies(close_leaves_download_manager_test quorlen_close_leaves_download_manager_probe)
