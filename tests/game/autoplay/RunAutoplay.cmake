# Lets the bot play the shipped game headless from a fresh install, the way CI runs it:
#   cmake -DSKYLINE=<skyline executable> -DSETTINGS=<settings file> [-DLEVEL=<n>] -P RunAutoplay.cmake
# The settings file is removed first so that every run starts from an empty store.
if(NOT SKYLINE OR NOT SETTINGS)
  message(FATAL_ERROR "RunAutoplay.cmake needs -DSKYLINE=<executable> and -DSETTINGS=<file>")
endif()
foreach(leftover "${SETTINGS}" "${SETTINGS}-journal" "${SETTINGS}-wal" "${SETTINGS}-shm")
  file(REMOVE "${leftover}")
endforeach()
set(args --headless --autoplay --seed 1 --settings "${SETTINGS}")
if(DEFINED LEVEL)
  list(APPEND args --level ${LEVEL})
endif()
execute_process(
  COMMAND "${SKYLINE}" ${args}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 280)
message("${out}")
if(NOT result EQUAL 0)
  string(LENGTH "${err}" length)
  if(length GREATER 20000)
    math(EXPR start "${length} - 20000")
    string(SUBSTRING "${err}" ${start} 20000 err)
  endif()
  message("${err}")
  message(FATAL_ERROR "skyline --headless --autoplay exited with ${result}")
endif()
# Exit 0 alone could also come from a runner that never played; the last line proves the wins.
if(NOT out MATCHES "autoplay: done, all won")
  message(FATAL_ERROR "skyline --headless --autoplay did not report \"autoplay: done, all won\"")
endif()
