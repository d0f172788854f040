# Runs Add_strategy_Orvanta on copies of the sample host files, as the host
# would, and checks the registered files, that a second run changes nothing,
# and that a run that cannot do its work says so in its exit status and
# leaves no file where it found none of the host's.
#
#   cmake -DPROGRAM=<tool> -DSAMPLE=<dir> -DEXPECTED=<dir> -DWORK=<dir>
#         [-DEMULATOR=<runner of a cross-built tool, e.g. wine>] -P program_on_sample_host.cmake

set(variable ORVANTA_HOST_UNPACK_DIR)

function(copy_sample dir)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY ${SAMPLE}/index.html ${SAMPLE}/scripts.js DESTINATION "${dir}")
endfunction()

# run_tool(<label> <program> <env arguments...>): one run that must exit 0 and print nothing
# (an emulator may speak on stderr).
function(run_tool label program)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN} ${EMULATOR} "${program}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT EMULATOR AND NOT err STREQUAL "")
    set(status "0, but stderr")
  endif()
  if(NOT status EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "${label}: exit ${status}\nstdout: ${out}\nstderr: ${err}")
  endif()
endfunction()

# A file's bytes as ";"-separated hex pairs: file(READ) as text drops CRs.
function(read_bytes file out)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "(..)" ";\\1" bytes "${hex}")
  set(${out} "${bytes};" PARENT_SCOPE)
endfunction()

# The sample and the expected files hold LF breaks, which the tool keeps on
# every platform.
function(expect_registered label dir)
  foreach(name index.html scripts.js)
    read_bytes("${dir}/${name}" got)
    read_bytes(${EXPECTED}/${name} want)
    if(NOT got STREQUAL want)
      message(FATAL_ERROR "${label}: ${dir}/${name} differs from ${EXPECTED}/${name}")
    endif()
  endforeach()
endfunction()

file(REMOVE_RECURSE ${WORK})

# The options read or change nothing of the host's folder; an unknown one is
# a usage error.
set(untouched ${WORK}/untouched)
copy_sample(${untouched})
foreach(option_status --check=0 --help=0 -h=0 --version=0 -V=0 --unknown=2)
  string(REPLACE "=" ";" option_status ${option_status})
  list(GET option_status 0 option)
  list(GET option_status 1 expected_status)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${variable}=${untouched} ${EMULATOR} ${PROGRAM}
    ${option} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(GLOB left RELATIVE ${untouched} ${untouched}/* ${untouched}/.*)
  list(SORT left)
  if(NOT status EQUAL expected_status OR NOT left STREQUAL "index.html;scripts.js")
    message(FATAL_ERROR "${option}: exit ${status}, folder holds ${left}\nstdout: ${out}\nstderr: ${err}")
  endif()
  foreach(name index.html scripts.js)
    read_bytes(${untouched}/${name} got)
    read_bytes(${SAMPLE}/${name} want)
    if(NOT got STREQUAL want)
      message(FATAL_ERROR "${option}: ${untouched}/${name} changed")
    endif()
  endforeach()
endforeach()

# The packaged host tells where it unpacked its files.
set(unpacked ${WORK}/unpacked)
copy_sample(${unpacked})
run_tool("first run" ${PROGRAM} ${variable}=${unpacked})
expect_registered("first run" ${unpacked})
run_tool("second run" ${PROGRAM} ${variable}=${unpacked})
expect_registered("second run" ${unpacked})

# Started on its own, the tool edits the files beside itself.
set(beside ${WORK}/beside)
copy_sample(${beside})
get_filename_component(program_name ${PROGRAM} NAME)
file(COPY ${PROGRAM} DESTINATION ${beside})
run_tool("run beside the files" ${beside}/${program_name} --unset=${variable})
expect_registered("run beside the files" ${beside})

# A folder whose name the ANSI code page of Windows cannot show, both ways.
set(outside_ascii "${WORK}/José Ω")
copy_sample("${outside_ascii}/unpacked")
run_tool("unpacked outside ASCII" ${PROGRAM} "${variable}=${outside_ascii}/unpacked")
expect_registered("unpacked outside ASCII" "${outside_ascii}/unpacked")
copy_sample("${outside_ascii}/beside")
file(COPY ${PROGRAM} DESTINATION "${outside_ascii}/beside")
run_tool("beside the files outside ASCII" "${outside_ascii}/beside/${program_name}"
  --unset=${variable})
expect_registered("beside the files outside ASCII" "${outside_ascii}/beside")
# A run whose steps fail ends with status 1: beside a program with no host
# files (the variable unset or empty), where it creates nothing, and on a
# script without its anchors.
# run_failing(<label> <folder> <program> <env arguments...>): exits 1, prints
# "An error occurred: ..." or "Target line ..." lines only.
function(run_failing label dir program)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN} ${EMULATOR} "${program}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "((An error occurred: |Target line )[^\n]*\n)+" "" rest "${out}")
  if(NOT status EQUAL 1 OR out STREQUAL "" OR NOT rest STREQUAL "")
    message(FATAL_ERROR "${label}: exit ${status}\nstdout: ${out}\nstderr: ${err}")
  endif()
endfunction()
set(alone ${WORK}/alone)
file(MAKE_DIRECTORY ${alone})
file(COPY ${PROGRAM} DESTINATION ${alone})
file(GLOB alone_before RELATIVE ${alone} ${alone}/* ${alone}/.*)
run_failing("no host files, the variable unset" ${alone} ${alone}/${program_name}
  --unset=${variable})
run_failing("no host files, the variable empty" ${alone} ${alone}/${program_name} ${variable}=)
file(GLOB alone_after RELATIVE ${alone} ${alone}/* ${alone}/.*)
if(NOT alone_after STREQUAL alone_before)
  message(FATAL_ERROR "a run without host files left ${alone_after} in ${alone}")
endif()
set(anchorless ${WORK}/anchorless)
copy_sample(${anchorless})
file(WRITE ${anchorless}/scripts.js "// no anchors here\n")
run_failing("a script without its anchors" ${anchorless} ${PROGRAM} ${variable}=${anchorless})
file(REMOVE_RECURSE ${WORK})
