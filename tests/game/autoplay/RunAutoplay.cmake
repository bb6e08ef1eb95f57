# Lets the bot play the shipped game headless from a fresh install, the way CI runs it:
#   cmake -DSKYLINE=<skyline executable> -DSETTINGS=<settings file> [-DLEVEL=<n>] [-DSEED=<n>] [-DREPEAT=1] -P RunAutoplay.cmake
# The settings file's folder (which also holds the analytics records, the notifications and the
# navigation cache) is emptied first, so that every run starts from a fresh install. With REPEAT
# the same seed plays again on the install the first run left behind (saved progress, the
# navigation cache, a later session): the game played, traced every game second, must be the
# same move for move.
if(NOT SKYLINE OR NOT SETTINGS)
  message(FATAL_ERROR "RunAutoplay.cmake needs -DSKYLINE=<executable> and -DSETTINGS=<file>")
endif()
get_filename_component(install "${SETTINGS}" DIRECTORY)
get_filename_component(folder "${install}" NAME)
if(NOT folder MATCHES "^autoplay-")
  message(FATAL_ERROR "RunAutoplay.cmake empties the settings file's folder: it must be named autoplay-..., not ${folder}")
endif()
file(REMOVE_RECURSE "${install}")
file(MAKE_DIRECTORY "${install}")
if(NOT DEFINED SEED)
  set(SEED 1)
endif()
set(args --headless --autoplay --seed ${SEED} --settings "${SETTINGS}")
if(DEFINED LEVEL)
  list(APPEND args --level ${LEVEL})
endif()
if(REPEAT)
  set(ENV{SKYLINE_AUTOPLAY_TRACE} 1)
endif()

function(play out_var)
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
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The play itself: the bot's lines from the first level's objective on, without the line on
# real-time speed (the menus before it show the install's coins and open levels, which differ).
function(played out text)
  string(REGEX MATCH "autoplay: level [0-9]+:.*" text "${text}")
  string(REGEX REPLACE "autoplay: [0-9.]+ s of play in [^\n]*\n" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

play(first)
if(REPEAT)
  play(second)
  played(a "${first}")
  played(b "${second}")
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "the same seed played a different game on the second run (see the two traces above)")
  endif()
endif()
