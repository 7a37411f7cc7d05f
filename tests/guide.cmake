# The user guide's web page, made as the Windows build makes it (with Python-Markdown, which
# scripts/setup installs), read for lists that did not nest, pictures it does not carry and
# example lines that cannot wrap.
if(NOT CMAKE_CROSSCOMPILING)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME guide_page_test
        COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/guide-page-test.py
            ${PROJECT_SOURCE_DIR}/scripts/windows/guide-page ${PROJECT_SOURCE_DIR}/docs/使用说明.md)
    set_tests_properties(guide_page_test PROPERTIES TIMEOUT ${QUORLEN_TEST_TIMEOUT})
endif()
