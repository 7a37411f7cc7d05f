# The dispatcher: record and folders, list crawler, hand-off, repeat prompt.
quorlen_add_widgets_test(dispatcher_test
    DownloadRecordTest.cpp
    ListCrawlerTest.cpp
    HandOffTest.cpp
    RepeatPromptTest.cpp
    LIBS quorlen_crawler)
