# The hardening Debian builds its packages with: fortified string and memory functions,
# stack protector, position-independent executables, read-only relocations bound at start.
# Left out of the sanitizer and fuzz builds, whose runtimes replace those functions.
option(KX40T_HARDENING "Build with the usual hardening flags" ON)
if(KX40T_HARDENING AND NOT KX40T_SANITIZE AND NOT KX40T_TSAN AND NOT KX40T_FUZZ)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # Fortification needs an optimised build; a compiler may already define it.
  add_compile_options(-fstack-protector-strong
                      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
