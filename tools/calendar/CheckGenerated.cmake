# Runs a generator of this folder with node and fails unless its output equals a committed file.
#   cmake -DGENERATOR=<script.js> -DEXPECTED=<file> -P CheckGenerated.cmake
find_program(NODE node)
if(NOT NODE)
  message(FATAL_ERROR "node is missing; `./kelvo.sh test` installs it")
endif()
get_filename_component(folder ${GENERATOR} DIRECTORY)
if(NOT EXISTS ${folder}/node_modules)
  message(FATAL_ERROR "${folder}/node_modules is missing; run `npm ci` there (`./kelvo.sh test` does)")
endif()
execute_process(COMMAND ${NODE} ${GENERATOR}
  WORKING_DIRECTORY ${folder}
  OUTPUT_VARIABLE generated
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${status})")
endif()
file(READ ${EXPECTED} expected)
if(NOT generated STREQUAL expected)
  message(FATAL_ERROR "${EXPECTED} differs from what ${GENERATOR} writes now; regenerate it")
endif()
message(STATUS "${EXPECTED} is current")
