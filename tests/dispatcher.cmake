# The run's rules, without widgets: record and folders, list crawler, hand-off, repeat
# question, and the run that strings them together.
quorlen_add_core_test(dispatcher_test
    DownloadRecordTest.cpp
    ListCrawlerTest.cpp
    ReadAheadTest.cpp
    HandOffTest.cpp
    RepeatPromptTest.cpp
    CrawlRunTest.cpp
    RunWaitTest.cpp
    StepChainTest.cpp
    LIBS quorlen_core)
