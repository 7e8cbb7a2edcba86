# Compresses a file as Debian wants documentation compressed: best compression, no name or time
# stamp in the header, so that the same input gives the same bytes.
#   cmake -DINPUT=... -DOUTPUT=... -P Gzip.cmake
execute_process(COMMAND gzip -9 -n -c "${INPUT}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${INPUT}")
endif()
