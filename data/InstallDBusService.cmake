# Writes the D-Bus service file at install time, so that its Exec names the
# program where this install puts it: the prefix of `cmake --install --prefix`
# counts, and DESTDIR stages it without entering the file.
# Expects QUARRYLUME_SERVICE_TEMPLATE, QUARRYLUME_SERVICE_STAGING, QUARRYLUME_INSTALL_BINDIR
# and QUARRYLUME_INSTALL_DATADIR (as GNUInstallDirs gives them at configure time).
foreach(dir BINDIR DATADIR)
  if(IS_ABSOLUTE "${QUARRYLUME_INSTALL_${dir}}")
    set(${dir} "${QUARRYLUME_INSTALL_${dir}}")
  else()
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${QUARRYLUME_INSTALL_${dir}}")
  endif()
endforeach()
set(QUARRYLUME_BINDIR "${BINDIR}")
get_filename_component(name "${QUARRYLUME_SERVICE_TEMPLATE}" NAME)
configure_file("${QUARRYLUME_SERVICE_TEMPLATE}" "${QUARRYLUME_SERVICE_STAGING}/${name}" @ONLY)
file(INSTALL DESTINATION "${DATADIR}/dbus-1/services" TYPE FILE FILES "${QUARRYLUME_SERVICE_STAGING}/${name}")
