# libFuzzer targets, built only with clang (g++ has no libFuzzer).
# Run: build-fuzz/key_decoder_fuzz -max_total_time=60
if(CMAKE_CXX_COMPILER_ID MATCHES Clang)
  add_executable(key_decoder_fuzz
    ${PROJECT_SOURCE_DIR}/tests/ansi/key_decoder_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/ansi/key_decoder.cpp
    ${PROJECT_SOURCE_DIR}/src/ansi/unit_cutter.cpp
    ${PROJECT_SOURCE_DIR}/src/ansi/utf8_validation.cpp
    ${PROJECT_SOURCE_DIR}/src/ansi/csi_parameters.cpp
    ${PROJECT_SOURCE_DIR}/src/ansi/key_sequences.cpp
    ${PROJECT_SOURCE_DIR}/src/ansi/key_table.cpp
    ${PROJECT_SOURCE_DIR}/src/console/pc_keys.cpp)
  target_include_directories(key_decoder_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(key_decoder_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(key_decoder_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
