# The benches build Google Benchmark themselves, as release: the distribution's library is built without
# NDEBUG, so it keeps its own checks in the timing loop and every run opens with "Library was built as
# DEBUG". The same version as the distribution's, from its own source archive; its headers come in as
# SYSTEM, like every third party's.
include(FetchContent)
set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
set(BENCHMARK_INSTALL_DOCS OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_LTO OFF CACHE BOOL "" FORCE)
FetchContent_Declare(benchmark SYSTEM
  URL http://deb.debian.org/debian/pool/main/b/benchmark/benchmark_1.7.1.orig.tar.gz
      https://snapshot.debian.org/archive/debian/20250520T000000Z/pool/main/b/benchmark/benchmark_1.7.1.orig.tar.gz
  URL_HASH SHA256=6430e4092653380d9dc4ccb45a1e2dc9259d581f4866dc0759713126056bc1d7
  DOWNLOAD_EXTRACT_TIMESTAMP TRUE)
FetchContent_MakeAvailable(benchmark)
