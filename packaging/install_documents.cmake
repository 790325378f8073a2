# Run at install time (cmake --install, cpack): the manual page, naming the paths of the
# prefix being installed to, and the changelog, both compressed as Debian's policy asks.
set(PWK_PREFIX "${CMAKE_INSTALL_PREFIX}")
configure_file("${PWK_SOURCE_DIR}/cli/platterwick.1.in" "${PWK_STAGE}/platterwick.1" @ONLY)
configure_file("${PWK_SOURCE_DIR}/packaging/changelog.in" "${PWK_STAGE}/changelog" @ONLY)
foreach(name platterwick.1 changelog)
  # -n: no name or time stamp inside, so the same sources give the same bytes.
  execute_process(COMMAND gzip -9n -c "${PWK_STAGE}/${name}" OUTPUT_FILE "${PWK_STAGE}/${name}.gz"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip of ${name} failed")
  endif()
endforeach()
set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL "${PWK_STAGE}/platterwick.1.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${PWK_MANDIR}/man1"
     PERMISSIONS ${readable})
file(INSTALL "${PWK_STAGE}/changelog.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${PWK_DOCDIR}"
     PERMISSIONS ${readable})
