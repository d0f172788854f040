# Starts Add_strategy_Orvanta several times at once on one copy of the sample
# host files, round after round: every run ends well, and the files are
# registered with every fragment once.
#
#   cmake -DPROGRAM=<tool> -DSAMPLE=<dir> -DEXPECTED=<dir> -DWORK=<dir> -DROUNDS=<n>
#         [-DEMULATOR=<runner of a cross-built tool>] -P program_runs_at_once.cmake
#
# With -DOUTPUT=<file> it is one of the runs instead: it starts the tool once
# and keeps what it printed in <file>, so that the runs started together
# write into no pipe.

if(DEFINED OUTPUT)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ORVANTA_HOST_UNPACK_DIR=${WORK}
    ${EMULATOR} ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(WRITE ${OUTPUT} "${out}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "exit ${status}\nstdout: ${out}\nstderr: ${err}")
  endif()
  return()
endif()

set(runs 4)

# A file's bytes as ";"-separated hex pairs: file(READ) as text drops CRs.
function(read_bytes file out)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "(..)" ";\\1" bytes "${hex}")
  set(${out} "${bytes};" PARENT_SCOPE)
endfunction()

# The files keep their own line breaks, on every platform.
foreach(name index.html scripts.js)
  read_bytes(${EXPECTED}/${name} want_${name})
endforeach()

set(waiting "Waiting for another registration run in '${WORK}' to finish ...")
foreach(round RANGE 1 ${ROUNDS})
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK})
  file(COPY ${SAMPLE}/index.html ${SAMPLE}/scripts.js DESTINATION ${WORK})

  # The commands of one execute_process run at the same time (as a pipeline).
  set(commands)
  foreach(run RANGE 1 ${runs})
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -DOUTPUT=${WORK}.out${run}
      -DPROGRAM=${PROGRAM} "-DEMULATOR=${EMULATOR}" -DWORK=${WORK}
      -P ${CMAKE_CURRENT_LIST_FILE})
  endforeach()
  execute_process(${commands} RESULTS_VARIABLE statuses ERROR_VARIABLE err)
  foreach(run RANGE 1 ${runs})
    file(READ ${WORK}.out${run} out)
    string(REGEX REPLACE "\r?\n$" "" out "${out}")
    math(EXPR index "${run} - 1")
    list(GET statuses ${index} status)
    if(NOT status EQUAL 0 OR NOT (out STREQUAL "" OR out STREQUAL waiting))
      message(FATAL_ERROR "round ${round}, run ${run}: exit ${status}\nstdout: ${out}\nstderr: ${err}")
    endif()
  endforeach()

  foreach(name index.html scripts.js)
    read_bytes(${WORK}/${name} got)
    if(NOT got STREQUAL want_${name})
      message(FATAL_ERROR "round ${round}: ${WORK}/${name} differs from ${EXPECTED}/${name}")
    endif()
  endforeach()
  file(GLOB left RELATIVE ${WORK} ${WORK}/* ${WORK}/.*)
  list(SORT left)
  if(NOT left STREQUAL ".Add_strategy_Orvanta.lock;index.html;scripts.js")
    message(FATAL_ERROR "round ${round}: the folder holds ${left}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
foreach(run RANGE 1 ${runs})
  file(REMOVE ${WORK}.out${run})
endforeach()
