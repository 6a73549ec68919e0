# Windows build of the tests (native, or MinGW under Wine): the helpers that
# fork Linux servers, use POSIX sockets or need vsftpd's local account have
# Windows stand-ins in windows-platform/support (TempDir serves both builds from
# tests/support, with its folder creation behind _WIN32); the test servers
# themselves are started on the Linux side by the process broker of
# scripts/test-windows.
set(zev_posix_only ChildProcess.cpp TestServers.cpp Vsftpd.cpp)
get_target_property(zev_support_sources zev_test_support SOURCES)
foreach(f ${zev_posix_only})
  list(REMOVE_ITEM zev_support_sources ${CMAKE_CURRENT_SOURCE_DIR}/support/${f})
endforeach()
file(GLOB zev_support_windows CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/windows-platform/support/*.cpp)
set_property(TARGET zev_test_support PROPERTY SOURCES ${zev_support_sources} ${zev_support_windows})
target_include_directories(zev_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/windows-platform/support)
target_link_libraries(zev_test_support PUBLIC ws2_32)

zev_test_dir(zev_windows_platform_tests windows-platform zev_platform zev_common)
# The version the programs' resources must carry.
target_compile_definitions(zev_windows_platform_tests PRIVATE
  ZEV_VERSAO_PROJETO="${PROJECT_VERSION}")
target_link_libraries(zev_windows_platform_tests PRIVATE version)

# The scripted fake FTP server of the engine tests and the raw-session checks
# of the test servers themselves are written on POSIX sockets; until they have
# a Winsock side they stay on the Linux build. So does the host-name lookup
# test, which stands in for the C library's getaddrinfo.
if(TARGET zev_ftp_tests)
  get_target_property(zev_ftp_test_sources zev_ftp_tests SOURCES)
  list(FILTER zev_ftp_test_sources EXCLUDE REGEX "/(FakeFtpServer|client_fake_server_test|servers_test|host_lookup_test)\\.cpp$")
  set_property(TARGET zev_ftp_tests PROPERTY SOURCES ${zev_ftp_test_sources})
endif()

# The engine's TLS with the Windows build of OpenSSL, against the Linux server.
zev_test_dir(zev_ftp_wine_tests ftp-wine zev_ftp)

