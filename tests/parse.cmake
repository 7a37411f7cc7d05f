# The page parsers: HTML document, JSON value, video location, course link, record text.
quorlen_add_core_test(parse_test
    HtmlDocumentTest.cpp
    HtmlPageReaderTest.cpp
    JsonValueTest.cpp
    VideoLocationTest.cpp
    CourseLinkTest.cpp
    RecordTextTest.cpp
    LIBS quorlen_core)
