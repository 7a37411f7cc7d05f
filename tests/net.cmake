# The network layer and its test tools: course-site double, HTTP client, IDM stand-in.
quorlen_add_test(site_double_test SiteDoubleTest.cpp
    LIBS quorlen_core quorlen_site_double PkgConfig::HTTPLIB)
quorlen_add_test(http_client_test HttpClientTest.cpp LIBS quorlen_core quorlen_site_double)
