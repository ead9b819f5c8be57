# What `cmake --install` puts where, and the Debian package CPack makes of it.
include(GNUInstallDirs)

set(MARQUETTA_APP_ID org.example.marquetta)
set(MARQUETTA_DATA ${PROJECT_SOURCE_DIR}/data)

install(TARGETS marquetta marquetta-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${MARQUETTA_DATA}/${MARQUETTA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MARQUETTA_DATA}/${MARQUETTA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${MARQUETTA_DATA}/icons/${MARQUETTA_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${MARQUETTA_QM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/marquetta/translations)
install(FILES ${MARQUETTA_DATA}/marquetta-batch.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME marquetta-batch)

# The manual pages, compressed as Debian wants them. marquetta-batch's is its
# own --help, so it cannot fall behind it.
find_program(HELP2MAN help2man)
find_program(GZIP gzip REQUIRED)
set(man_dir ${PROJECT_BINARY_DIR}/man)
set(man_pages ${man_dir}/marquetta.1.gz)
add_custom_command(
    OUTPUT ${man_dir}/marquetta.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
    COMMAND ${GZIP} -9 -n -c ${MARQUETTA_DATA}/marquetta.1 > ${man_dir}/marquetta.1.gz
    DEPENDS ${MARQUETTA_DATA}/marquetta.1)
if(HELP2MAN)
    add_custom_command(
        OUTPUT ${man_dir}/marquetta-batch.1.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                ${HELP2MAN} --no-info --no-discard-stderr
                --name "stamp the Marquetta watermark onto pictures without a window"
                --section 1 --output ${man_dir}/marquetta-batch.1 $<TARGET_FILE:marquetta-batch>
        COMMAND ${GZIP} -9 -n -f ${man_dir}/marquetta-batch.1
        DEPENDS marquetta-batch
        COMMENT "Writing the manual page of marquetta-batch from its --help"
        VERBATIM)
    list(APPEND man_pages ${man_dir}/marquetta-batch.1.gz)
else()
    message(STATUS "help2man not found: marquetta-batch gets no manual page")
endif()
add_custom_target(manual-pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian wants the licence and the history of every package beside its
# documentation, the history compressed.
set(changelog_gz ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(
    OUTPUT ${changelog_gz}
    COMMAND ${GZIP} -9 -n -c ${MARQUETTA_DATA}/changelog > ${changelog_gz}
    DEPENDS ${MARQUETTA_DATA}/changelog)
add_custom_target(package-documents ALL DEPENDS ${changelog_gz})
install(FILES ${MARQUETTA_DATA}/copyright ${changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/marquetta)

# The installed tree, checked by the normal test command.
add_test(NAME install_tree
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/check_install.sh
                 ${PROJECT_BINARY_DIR} $<IF:$<BOOL:${HELP2MAN}>,with-man,without-man>)
set_tests_properties(install_tree PROPERTIES
    LABELS install
    TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")

set(CPACK_PACKAGE_NAME marquetta)
set(CPACK_PACKAGE_VENDOR "The Marquetta developers")
set(CPACK_PACKAGE_CONTACT "The Marquetta developers <marquetta@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stamps a text watermark onto JPEG and BMP pictures")
set(CPACK_PACKAGE_DESCRIPTION [=[Marquetta stamps an outlined, filled text watermark onto JPEG and BMP
pictures and saves the result as JPEG, BMP, PNG or a one-page PDF, one
picture at a time in its window or as a batch. marquetta-batch does the
batch work without a display.]=])
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.example.org/marquetta")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plug-ins, so the library scan cannot see them: the SVG icon
# engine draws the program's icon.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# Qt's own translations of its dialogs and buttons, beside the program's.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core | fonts-liberation2, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
