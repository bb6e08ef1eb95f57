# Plays the whole flow headless from a fresh install, the way CI runs the game:
#   cmake -DSKYLINE=<skyline executable> -DSETTINGS=<settings file> -P RunAutoplay.cmake
# The settings file is removed first so that every run starts from an empty store.
if(NOT SKYLINE OR NOT SETTINGS)
  message(FATAL_ERROR "RunAutoplay.cmake needs -DSKYLINE=<executable> and -DSETTINGS=<file>")
endif()
foreach(leftover "${SETTINGS}" "${SETTINGS}-journal" "${SETTINGS}-wal" "${SETTINGS}-shm")
  file(REMOVE "${leftover}")
endforeach()
execute_process(
  COMMAND "${SKYLINE}" --headless --autoplay --seed 1 --settings "${SETTINGS}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 120)
message("${out}")
if(NOT result EQUAL 0)
  message("${err}")
  message(FATAL_ERROR "skyline --headless --autoplay exited with ${result}")
endif()
# Exit 0 alone could also come from a runner that never played; the last line proves the walk.
if(NOT out MATCHES "autoplay: done")
  message("${err}")
  message(FATAL_ERROR "skyline --headless --autoplay did not report \"autoplay: done\"")
endif()
