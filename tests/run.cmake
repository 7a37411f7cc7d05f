# The download run, end to end through the window; once for each build variant of the
# completion line.
quorlen_add_widgets_test(run_test DownloadRunTest.cpp WindowRunHostTest.cpp SiteIdentifiersTest.cpp
    CompletionLineTest.cpp
    LIBS quorlen_app quorlen_completion_plain)
target_compile_definitions(run_test PRIVATE EXPECTED_COMPLETION_LINE="爬取完成")

quorlen_add_widgets_test(run_full_stop_test CompletionLineTest.cpp
    LIBS quorlen_app quorlen_completion_full_stop)
target_compile_definitions(run_full_stop_test PRIVATE EXPECTED_COMPLETION_LINE="爬取完成。")

quorlen_add_widgets_test(fault_matrix_test FaultMatrixTest.cpp LIBS quorlen_app quorlen_completion_plain)
