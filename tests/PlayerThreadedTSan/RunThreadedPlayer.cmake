# Runs the player headless for 60 frames with -gfxThreading threaded, in a
# folder of its own (application data copied in, user folders empty), on
# Mesa's software renderer. Fails when the player fails or ThreadSanitizer
# reports anything (its exit code), printing the player's output.
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}/user/data" "${FOLDER}/user/config" "${FOLDER}/user/cache")
file(COPY "${DATA}" DESTINATION "${FOLDER}")
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
set(ENV{HOME} "${FOLDER}/user")
set(ENV{XDG_DATA_HOME} "${FOLDER}/user/data")
set(ENV{XDG_CONFIG_HOME} "${FOLDER}/user/config")
set(ENV{XDG_CACHE_HOME} "${FOLDER}/user/cache")
set(ENV{TSAN_OPTIONS} "suppressions=${SUPPRESSIONS}:halt_on_error=0:exitcode=66")
execute_process(COMMAND "${PLAYER}" -applicationFolder "${FOLDER}" -headless -frames 60 -gfxThreading threaded
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR output MATCHES "WARNING: ThreadSanitizer")
  message(FATAL_ERROR "The threaded player run failed (${result}):\n${output}")
endif()
file(REMOVE_RECURSE "${FOLDER}")
