# Windows targets (cross-built with cmake/mingw-w64.cmake): wide-character Windows API,
# the mingw runtime beside the programs, and tests run under Wine.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)

if(CMAKE_CROSSCOMPILING)
  # The mingw runtime DLLs: libstdc++ and libgcc in the compiler's folder, winpthread in
  # the target's library folder.
  set(QUENLOR_MINGW_RUNTIME_DLLS)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
      OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND QUENLOR_MINGW_RUNTIME_DLLS "${file}")
  endforeach()
  set(QUENLOR_WINEPATH)
  foreach(file IN LISTS QUENLOR_MINGW_RUNTIME_DLLS)
    get_filename_component(file "${file}" REALPATH)
    get_filename_component(dir "${file}" DIRECTORY)
    if(NOT ";${QUENLOR_WINEPATH};" MATCHES ";${dir};")
      list(APPEND QUENLOR_WINEPATH "${dir}")
    endif()
  endforeach()
  list(JOIN QUENLOR_WINEPATH ";" QUENLOR_WINEPATH)
  if(QUENLOR_WIN_DEPS)
    string(APPEND QUENLOR_WINEPATH ";${QUENLOR_WIN_DEPS}/bin")
  endif()
  # Test binaries run through this wrapper (a private Wine prefix in the build folder).
  if(QUENLOR_WINE)
    set(QUENLOR_WINE_RUN "${CMAKE_BINARY_DIR}/wine-run")
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in "${QUENLOR_WINE_RUN}" @ONLY
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${QUENLOR_WINE_RUN}")
    # The command-line scripts call this as they call the Linux binary.
    set(QUENLOR_CLI_COMMAND "${CMAKE_BINARY_DIR}/quenlor-cli-wine")
    configure_file(${CMAKE_CURRENT_LIST_DIR}/cli-wine.in "${QUENLOR_CLI_COMMAND}" @ONLY
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endif()
