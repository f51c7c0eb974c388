if(PARVELA_SANITIZE STREQUAL "thread")
  # Messages cross threads and processes: ThreadSanitizer over the whole build.
  set(PARVELA_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${PARVELA_SANITIZER_FLAGS})
  add_link_options(${PARVELA_SANITIZER_FLAGS})
elseif(PARVELA_SANITIZE)
  set(PARVELA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${PARVELA_SANITIZER_FLAGS})
  add_link_options(${PARVELA_SANITIZER_FLAGS})
endif()

if(PARVELA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (libFuzzer)")
  endif()
  # Every library is instrumented for coverage; only the fuzz targets link the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
