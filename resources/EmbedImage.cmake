# Build step for a maintainer's own image: refuse it unless it loads as the updater loads it.
# Called with -DMKIMAGE=<kx40t-mkimage> -DIMAGE=<file> -DOUT=<embedded copy>.
execute_process(COMMAND "${MKIMAGE}" --inspect "${IMAGE}"
  RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE listing)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${listing}\nKX40T_FIRMWARE_IMAGE=${IMAGE} is not an update file the updater can load "
                      "(see the "invalid:" line above); fix the image or clear KX40T_FIRMWARE_IMAGE.")
endif()
file(COPY_FILE "${IMAGE}" "${OUT}" ONLY_IF_DIFFERENT)
