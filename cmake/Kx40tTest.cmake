# kx40t_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [TIMEOUT <s>])
# Builds one Qt Test executable and registers it with CTest. Widgets run offscreen.
# The computer around a test run: no system bus (a suite that wants logind or UPower starts its
# own), the history and logs of the programs under test kept in the build tree, and the C
# locale, so the programs speak the English the tests expect whatever the caller's language.
set(KX40T_TEST_HOST_ENV
    "DBUS_SYSTEM_BUS_ADDRESS=unix:path=${CMAKE_BINARY_DIR}/no-system-bus;XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-state;LANG=C.UTF-8;LC_ALL=;LC_MESSAGES=;LANGUAGE=")

function(kx40t_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(KX40T_TSAN)
    list(APPEND T_SOURCES ${PROJECT_SOURCE_DIR}/tests/TsanDefaults.cpp)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KX40T_SIM_STATE=;KX40T_SIM_CAPTURE=;KX40T_SIM=;KX40T_DRIVER=sim;${KX40T_TEST_HOST_ENV}"
    LABELS "${T_LABELS}")
endfunction()
