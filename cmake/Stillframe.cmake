# Each layer is one library whose sources are every .cpp under its folder, so that adding a file needs
# no edit here. Layers depend one way: engine <- sim <- characters <- (app, net, tools).
function(stillframe_layer name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  if(NOT sources)
    # A layer that has no code yet still links.
    set(sources "${CMAKE_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE ${sources} "")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE stillframe_warnings)
endfunction()

# One test binary per layer: every .cpp under tests/<dir>. Layers other than the app use gtest's own
# main; the app's tests bring a main that creates the QApplication first.
function(stillframe_tests name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp")
  if(NOT sources)
    set(sources "${CMAKE_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE ${sources} "")
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE stillframe_warnings ${ARGN} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE STILLFRAME_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             STILLFRAME_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ALSOFT_DRIVERS=null")
endfunction()
