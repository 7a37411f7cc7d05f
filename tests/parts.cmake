# The recipe of the parts built from Debian's sources: a shell test of this machine's
# scripts, without network.
if(NOT CMAKE_CROSSCOMPILING)
    add_test(NAME debian_parts_test COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/debian-parts-test.bash)
    set_tests_properties(debian_parts_test PROPERTIES TIMEOUT ${QUORLEN_TEST_TIMEOUT})
endif()
