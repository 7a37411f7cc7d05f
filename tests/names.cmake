# The names the program gives to what it saves.
quorlen_add_core_test(file_name_test VideoFileNameTest.cpp LIBS quorlen_core)
