# The console of the progress lines, as Windows hands it to the program: of its own, or shared
# with a command prompt. Elsewhere there is nothing to prepare.
if(WIN32)
    add_executable(quorlen_console_probe ConsoleProbe.cpp)
    target_link_libraries(quorlen_console_probe PRIVATE quorlen_progress_console)
    quorlen_add_core_test(progress_console_test ProgressConsoleTest.cpp LIBS quorlen_progress_console)
    target_compile_definitions(progress_console_test PRIVATE
        QUORLEN_CONSOLE_PROBE="$<TARGET_FILE:quorlen_console_probe>")
    add_dependencies(progress_console_test quorlen_console_probe)
endif()
