# `cmake --install` and `cpack -G DEB`: the programs, the engine library (with its conversion
# process, brelvane-worker) and f.txt in one folder
# (lib/brelvane, laid out as build/bin is, since the programs find the rest beside their own
# resolved path), the two programs linked into bin, and the desktop entry, icon and AppStream data.

set(BRELVANE_APP_ID com.brelvane.Brelvane)
set(BRELVANE_INSTALL_DIR lib/brelvane)

install(TARGETS brelvane brelvane-convert RUNTIME DESTINATION ${BRELVANE_INSTALL_DIR})
# The library runs each conversion in the worker executable beside it.
install(TARGETS brelvane_engine LIBRARY DESTINATION ${BRELVANE_INSTALL_DIR}/${BRELVANE_AVLIB_FOLDER})
install(TARGETS brelvane-worker RUNTIME DESTINATION ${BRELVANE_INSTALL_DIR}/${BRELVANE_AVLIB_FOLDER})
install(FILES ${BRELVANE_BIN_DIR}/f.txt DESTINATION ${BRELVANE_INSTALL_DIR})
install(DIRECTORY DESTINATION ${BRELVANE_INSTALL_DIR}/${BRELVANE_HOOK_FOLDER})

# Relative links, made here and installed as links, so they hold under any prefix.
set(_links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${_links})
foreach(program brelvane brelvane-convert)
  file(CREATE_LINK ../${BRELVANE_INSTALL_DIR}/${program} ${_links}/${program} SYMBOLIC)
  install(FILES ${_links}/${program} DESTINATION bin)
endforeach()

configure_file(${CMAKE_SOURCE_DIR}/desktop/${BRELVANE_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/desktop/${BRELVANE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${BRELVANE_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${BRELVANE_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${BRELVANE_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# Manual pages, bash completion and the package's copyright and changelog, compressed as Debian
# wants them (gzip -9n: no name or time stamp, so the same input gives the same bytes).
set(_gz ${CMAKE_BINARY_DIR}/docs)
configure_file(${CMAKE_SOURCE_DIR}/docs/debian/changelog.in ${_gz}/changelog @ONLY)
set(_gz_outputs)
# brelvane-convert's options and completion words are written from its flags.
foreach(generated man/brelvane-convert.1 completion/brelvane-convert)
  get_filename_component(name ${generated} NAME)
  add_custom_command(OUTPUT ${_gz}/${name}
                     COMMAND brelvane-convert-docs ${CMAKE_SOURCE_DIR}/docs/${generated}.in ${_gz}/${name}
                     DEPENDS brelvane-convert-docs ${CMAKE_SOURCE_DIR}/docs/${generated}.in VERBATIM)
endforeach()
foreach(source docs/man/brelvane.1 ${_gz}/brelvane-convert.1 ${_gz}/changelog)
  get_filename_component(name ${source} NAME)
  get_filename_component(input ${source} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
  add_custom_command(OUTPUT ${_gz}/${name}.gz COMMAND gzip -9n -c ${input} > ${_gz}/${name}.gz
                     DEPENDS ${input} VERBATIM)
  list(APPEND _gz_outputs ${_gz}/${name}.gz)
endforeach()
add_custom_target(brelvane_docs ALL DEPENDS ${_gz_outputs} ${_gz}/brelvane-convert)
install(FILES ${_gz}/brelvane.1.gz ${_gz}/brelvane-convert.1.gz DESTINATION share/man/man1)
install(FILES ${_gz}/brelvane-convert DESTINATION share/bash-completion/completions)
install(FILES ${CMAKE_SOURCE_DIR}/docs/debian/copyright ${_gz}/changelog.gz DESTINATION share/doc/brelvane)

# The Debian package: dependencies from the libraries the programs link (dpkg-shlibdeps), plus the
# Qt parts that are loaded at run time rather than linked.
set(CPACK_PACKAGE_NAME brelvane)
set(CPACK_PACKAGE_VENDOR Brelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Batch video and audio converter")
set(CPACK_PACKAGE_DESCRIPTION
    "Converts a list of video and audio files into one of 24 output formats, with a\nsettings dialog that previews each file, and from the command line or a watched\nfolder with brelvane-convert.")
set(CPACK_PACKAGE_CONTACT "Brelvane <support@brelvane.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BRELVANE_WEBSITE})
include(CPack)
