# The built program, started as a user starts it.
quorlen_add_core_test(program_start_test ProgramStartTest.cpp)
target_compile_definitions(program_start_test PRIVATE QUORLEN_PROGRAM="$<TARGET_FILE:quorlen>")
add_dependencies(program_start_test quorlen)
