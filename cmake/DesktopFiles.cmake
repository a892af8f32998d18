# What a desktop and a package manager expect beside the programs: the menu
# entry, AppStream metadata, themed icons, manuals and the package's docs.
# Included from the top-level CMakeLists.txt after the game target.

set(TQ_APP_ID com.example.tavmirquenda)
set(TQ_GAME_PATH ${CMAKE_INSTALL_PREFIX}/${TQ_INSTALL_GAMEDIR}/tavmirquenda)
set(TQ_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tavmirquenda)

# The changelog's newest entry is the release being built: it must name the
# project version, and it gives the release date shown in software centres.
file(STRINGS ${CMAKE_SOURCE_DIR}/doc/changelog TQ_CHANGELOG_LINES)
list(GET TQ_CHANGELOG_LINES 0 TQ_CHANGELOG_HEAD)
if(NOT TQ_CHANGELOG_HEAD MATCHES "^tavmirquenda \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "doc/changelog: the newest entry must be for version ${PROJECT_VERSION} "
                      "(the project version); it reads: ${TQ_CHANGELOG_HEAD}")
endif()
foreach(line ${TQ_CHANGELOG_LINES})
  if(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    string(LENGTH "${day}" digits)
    if(digits EQUAL 1)
      set(day 0${day})
    endif()
    if(month LESS 10)
      set(month 0${month})
    endif()
    set(TQ_RELEASE_DATE ${year}-${month}-${day})
    break()
  endif()
endforeach()
if(NOT TQ_RELEASE_DATE)
  message(FATAL_ERROR "doc/changelog: the newest entry has no dated trailer line (' -- name <mail>  date')")
endif()

configure_file(assets/tavmirquenda.desktop.in ${CMAKE_BINARY_DIR}/desktop/tavmirquenda.desktop @ONLY)
configure_file(assets/tavmirquenda.metainfo.xml.in ${CMAKE_BINARY_DIR}/desktop/${TQ_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/tavmirquenda.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${TQ_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# Icons: tools/make_icon.py draws every size; 32 px is also the window icon.
foreach(size 16 24 32 48 64 128 256)
  set(icon assets/icons/tavmirquenda-${size}.png)
  if(size EQUAL 32)
    set(icon assets/icon.png)
  endif()
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
          RENAME tavmirquenda.png)
endforeach()
install(FILES assets/icons/tavmirquenda.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)

# Manuals and the changelog are installed compressed, as Debian wants them.
set(TQ_GZIPPED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/doc)
foreach(page doc/man/tavmirquenda.6 doc/man/tavmir-check.1 doc/man/tavmir-solve.1 doc/changelog)
  get_filename_component(name ${page} NAME)
  set(out ${CMAKE_BINARY_DIR}/doc/${name}.gz)
  add_custom_command(OUTPUT ${out}
                     COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/${page} ${out}
                     DEPENDS ${CMAKE_SOURCE_DIR}/${page} VERBATIM)
  list(APPEND TQ_GZIPPED ${out})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${TQ_GZIPPED})
install(FILES ${CMAKE_BINARY_DIR}/doc/tavmirquenda.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/doc/tavmir-check.1.gz ${CMAKE_BINARY_DIR}/doc/tavmir-solve.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz doc/copyright DESTINATION ${TQ_DOCDIR})
# Lintian's accepted findings, each with its reason; only where Debian looks.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  install(FILES doc/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME tavmirquenda)
endif()
