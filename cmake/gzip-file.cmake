# cmake -DIN=file -DOUT=file.gz -P gzip-file.cmake: compresses as Debian packages want it
# (best compression, no name or time stamp in the header, so the result depends only on IN).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND gzip -9nc INPUT_FILE ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "gzip ${IN}: ${result}")
endif()
