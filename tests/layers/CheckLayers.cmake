# Builds each probe of the builder's walls and checks that it compiles or is refused for the
# expected reason. Run by ctest with -DBUILD_DIR=<the build tree>.
function(build_probe target result output)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${rc} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

build_probe(builder_probe_OwnRooms rc out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "A builder file with the builder's own includes does not compile:\n${out}")
endif()

foreach(probe "IncludesQt;QString" "IncludesEngineInsides;engine/convert/Transcoder.h"
              "OutputIncludesStreams;engine/convert/streams/InputSource.h")
  list(GET probe 0 name)
  list(GET probe 1 header)
  build_probe(builder_probe_${name} rc out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "The probe ${name} including ${header} compiled: the wall is open")
  endif()
  if(NOT out MATCHES "${header}: No such file or directory")
    message(FATAL_ERROR "The probe ${name} including ${header} failed for another reason:\n${out}")
  endif()
  message(STATUS "Refused as it should be: the probe ${name} including ${header}")
endforeach()
