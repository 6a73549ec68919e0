# The Windows resources of a program: the firm's icon (src/app/ftpzev.ico, drawn
# by tools/ftpzev-icone), an application manifest and the version information
# with the project's version, the same the setup program carries. Compiled by
# the resource compiler of the toolchain (windres for MinGW).
#
#   zev_recursos_windows(TARGET "Portuguese description of the program")
set(ZEV_RECURSOS_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR}/windows)

function(zev_recursos_windows alvo descricao)
  if(NOT WIN32)
    return()
  endif()
  set(ZEV_RC_NOME ${alvo})
  set(ZEV_RC_ARQUIVO ${alvo}.exe)
  set(ZEV_RC_DESCRICAO ${descricao})
  set(ZEV_RC_ICONE ${PROJECT_SOURCE_DIR}/src/app/ftpzev.ico)
  set(partes)
  foreach(p MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${p}}" STREQUAL "")
      list(APPEND partes 0)
    else()
      list(APPEND partes ${PROJECT_VERSION_${p}})
    endif()
  endforeach()
  list(JOIN partes "," ZEV_RC_VERSAO_VIRGULAS)
  list(JOIN partes "." ZEV_RC_VERSAO_PONTOS)
  set(saida ${CMAKE_CURRENT_BINARY_DIR}/${alvo}-recursos)
  set(ZEV_RC_MANIFESTO ${saida}/${alvo}.exe.manifest)
  configure_file(${ZEV_RECURSOS_WINDOWS_DIR}/programa.manifest.in ${ZEV_RC_MANIFESTO} @ONLY)
  configure_file(${ZEV_RECURSOS_WINDOWS_DIR}/programa.rc.in ${saida}/${alvo}.rc @ONLY)
  target_sources(${alvo} PRIVATE ${saida}/${alvo}.rc)
  # windres reads the icon and the manifest itself: a change of either
  # compiles the resources again.
  set_source_files_properties(${saida}/${alvo}.rc PROPERTIES
    OBJECT_DEPENDS "${ZEV_RC_ICONE};${ZEV_RC_MANIFESTO}")
endfunction()
