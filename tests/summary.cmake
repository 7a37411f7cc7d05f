# The lines that close a run on the console.
quorlen_add_core_test(run_summary_test RunSummaryTest.cpp LIBS quorlen_core)
