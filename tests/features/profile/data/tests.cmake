# The streaming sessions reader beside the document reader it replaces, over a
# table and over the fuzzer's seeds.
vc_add_test(tst_sessions_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sessions_reader.cpp LIBS vc_profile)
target_compile_definitions(tst_sessions_reader PRIVATE
  VC_FUZZ_SEEDS_DIR="${CMAKE_SOURCE_DIR}/tools/fuzz/corpus/fuzz_profile_models")
list(APPEND VC_MANUAL_TESTS tst_sessions_reader)
