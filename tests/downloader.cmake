# Quorlen's own downloader, run as the program it is, against video files of the course-site
# double; its queue is read with the downloader's own library. The rename's race, which no
# server can bring about, is met through the free-name search's own hook; its settings file
# is read as the worker reads it.
quorlen_add_core_test(downloader_test DownloaderTest.cpp DownloaderSettingsTest.cpp FreeNameTest.cpp
    LIBS quorlen_downloader_core quorlen_site_double)
target_compile_definitions(downloader_test PRIVATE
    QUORLEN_DOWNLOADER="$<TARGET_FILE:quorlen_downloader>"
    QUORLEN_DOWNLOADER_WORKER="$<TARGET_FILE:quorlen_downloader_worker>")
add_dependencies(downloader_test quorlen_downloader)

# Quorlen's run with the downloader picked as IDM.
quorlen_add_widgets_test(downloader_run_test DownloaderRunTest.cpp
    LIBS quorlen_app quorlen_completion_plain quorlen_downloader_queue)
target_compile_definitions(downloader_run_test PRIVATE
    QUORLEN_DOWNLOADER="$<TARGET_FILE:quorlen_downloader>")
add_dependencies(downloader_run_test quorlen_downloader)

# The worker's window over a worker in the test's own process.
quorlen_add_widgets_test(downloader_window_test DownloaderWindowTest.cpp
    LIBS quorlen_downloader_window quorlen_test_queued_input quorlen_test_text_room Qt5::Test)
target_compile_definitions(downloader_window_test PRIVATE
    QUORLEN_DOWNLOADER_WORKER="$<TARGET_FILE:quorlen_downloader_worker>")
add_dependencies(downloader_window_test quorlen_downloader_worker)

# The same at Windows' 150 % display scaling, with the program's own scaling set-up and the
# test font (the scaled window tests' main).
add_executable(scaled_downloader_window_test DownloaderWindowTest.cpp)
target_link_libraries(scaled_downloader_window_test PRIVATE
    quorlen_test_main_scaled_widgets quorlen_test_leak_suppressions quorlen_test_support_widgets
    quorlen_test_queued_input quorlen_test_text_room quorlen_downloader_window Qt5::Test)
target_compile_definitions(scaled_downloader_window_test PRIVATE
    QUORLEN_DOWNLOADER_WORKER="$<TARGET_FILE:quorlen_downloader_worker>")
add_dependencies(scaled_downloader_window_test quorlen_downloader_worker)
gtest_discover_tests(scaled_downloader_window_test TEST_SUFFIX "/144dpi"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FONT_DPI=144"
    TIMEOUT ${QUORLEN_TEST_TIMEOUT} DISCOVERY_TIMEOUT 30)

# How Quorlen tells its own downloader and reads its refusals, against the program itself.
quorlen_add_core_test(own_downloader_test OwnDownloaderTest.cpp)
target_compile_definitions(own_downloader_test PRIVATE
    QUORLEN_DOWNLOADER="$<TARGET_FILE:quorlen_downloader>"
    QUORLEN_IDM_STANDIN="$<TARGET_FILE:quorlen_idm_standin>")
add_dependencies(own_downloader_test quorlen_downloader quorlen_idm_standin)

# The worker's queue in the test's own process: jobs handed over by IDMan.exe found through
# the folder's watcher or its poll, their order, and where finished jobs go.
quorlen_add_core_test(worker_queue_test WorkerQueueTest.cpp
    LIBS quorlen_downloader_core quorlen_site_double)
target_compile_definitions(worker_queue_test PRIVATE
    QUORLEN_DOWNLOADER="$<TARGET_FILE:quorlen_downloader>")
add_dependencies(worker_queue_test quorlen_downloader)

# The downloader's checks of what a server sends (MP4 boxes, Retry-After) as tables, and the
# curl driver's ends of transfers.
quorlen_add_core_test(transfer_checks_test Mp4BoxesTest.cpp RetryAfterTest.cpp CurlMultiTest.cpp
    LIBS quorlen_downloader_core)

# The order of the worker's syncs and renames, seen from outside it: a library it is started
# with (LD_PRELOAD) logs each call. Never built with the sanitizers, whose runtime must come
# first in a program.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    add_library(quorlen_sync_log SHARED support/sync_log/SyncLog.cpp)
    target_compile_options(quorlen_sync_log PRIVATE -fno-sanitize=all)
    target_link_options(quorlen_sync_log PRIVATE -fno-sanitize=all)
    target_link_libraries(quorlen_sync_log PRIVATE ${CMAKE_DL_LIBS})
    target_compile_definitions(downloader_test PRIVATE
        QUORLEN_SYNC_LOG_LIBRARY="$<TARGET_FILE:quorlen_sync_log>")
    add_dependencies(downloader_test quorlen_sync_log)
endif()
