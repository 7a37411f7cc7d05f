# Quorlen's own downloader, run as the program it is, against video files of the course-site
# double; its queue is read with the downloader's own library.
quorlen_add_core_test(downloader_test DownloaderTest.cpp
    LIBS quorlen_downloader_core quorlen_site_double)
target_compile_definitions(downloader_test PRIVATE
    QUORLEN_DOWNLOADER="$<TARGET_FILE:quorlen_downloader>")
add_dependencies(downloader_test quorlen_downloader)
