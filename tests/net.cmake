# The network layer and its test tools: course-site double, HTTP client and its retries, the
# timers on a clock, the certificate folder's choice, the curl set-up both clients share, IDM stand-in.
quorlen_add_core_test(site_double_test SiteDoubleTest.cpp
    LIBS quorlen_core quorlen_site_double PkgConfig::HTTPLIB)
quorlen_add_core_test(http_client_test HttpClientTest.cpp RetryPolicyTest.cpp
    LIBS quorlen_core quorlen_site_double)
quorlen_add_core_test(clock_timer_test ClockTimerTest.cpp LIBS quorlen_net)
quorlen_add_core_test(certificate_folder_test CertificateFolderTest.cpp LIBS quorlen_net)
quorlen_add_core_test(idm_standin_test IdmStandinTest.cpp LIBS quorlen_site_double)
target_compile_definitions(idm_standin_test PRIVATE
    QUORLEN_IDM_STANDIN="$<TARGET_FILE:quorlen_idm_standin>")
add_dependencies(idm_standin_test quorlen_idm_standin)
quorlen_add_core_test(curl_setup_test CurlSetupTest.cpp
    LIBS quorlen_core quorlen_downloader_core quorlen_site_double)
