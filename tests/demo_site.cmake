# The demo course site: its catalog in-process, and the program as scripts/run starts it.
quorlen_add_core_test(demo_site_test DemoSiteTest.cpp LIBS quorlen_core quorlen_demo_catalog quorlen_downloader_core)
target_compile_definitions(demo_site_test PRIVATE
    QUORLEN_DEMO_SITE="$<TARGET_FILE:quorlen_demo_site>")
add_dependencies(demo_site_test quorlen_demo_site)
