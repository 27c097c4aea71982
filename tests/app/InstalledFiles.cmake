# Installs the build into a fresh prefix and checks what a desktop needs from
# it: the icon in the hicolor theme, a desktop entry that validates cleanly and
# claims no file types, and a D-Bus service that starts the installed program
# as a search provider, also when the install is staged with DESTDIR.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch prefix> -P InstalledFiles.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(hicolor ${PREFIX}/share/icons/hicolor)
foreach(icon scalable/apps/org.quarrylume.Quarrylume.svg 16x16/apps/org.quarrylume.Quarrylume.png
             32x32/apps/org.quarrylume.Quarrylume.png 48x48/apps/org.quarrylume.Quarrylume.png
             128x128/apps/org.quarrylume.Quarrylume.png 256x256/apps/org.quarrylume.Quarrylume.png
             512x512/apps/org.quarrylume.Quarrylume.png)
  if(NOT EXISTS ${hicolor}/${icon})
    message(FATAL_ERROR "not installed: ${hicolor}/${icon}")
  endif()
endforeach()

set(entry ${PREFIX}/share/applications/org.quarrylume.Quarrylume.desktop)
file(STRINGS ${entry} icon_line REGEX "^Icon=")
if(NOT icon_line STREQUAL "Icon=org.quarrylume.Quarrylume")
  message(FATAL_ERROR "the desktop entry names another icon: ${icon_line}")
endif()
# No command-line argument opens a file, so the entry offers to open none.
file(STRINGS ${entry} mime_line REGEX "^MimeType")
if(mime_line)
  message(FATAL_ERROR "the desktop entry claims file types: ${mime_line}")
endif()
execute_process(COMMAND desktop-file-validate ${entry}
                RESULT_VARIABLE valid OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT valid EQUAL 0 OR NOT said STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${said}")
endif()

# The bus starts the program of this install, as a search provider only.
function(expect_service_exec service exec)
  if(NOT EXISTS ${service})
    message(FATAL_ERROR "not installed: ${service}")
  endif()
  file(STRINGS ${service} exec_line REGEX "^Exec=")
  if(NOT exec_line STREQUAL "Exec=${exec} --search-provider")
    message(FATAL_ERROR "${service} starts another program: ${exec_line}")
  endif()
endfunction()
set(service share/dbus-1/services/org.quarrylume.Quarrylume.service)
expect_service_exec(${PREFIX}/${service} ${PREFIX}/bin/quarrylume)
if(NOT EXISTS ${PREFIX}/bin/quarrylume)
  message(FATAL_ERROR "not installed: ${PREFIX}/bin/quarrylume")
endif()

# Staged for a package: the files go under DESTDIR, and name the final prefix.
set(staged ${PREFIX}-staged)
file(REMOVE_RECURSE ${staged})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${staged}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /opt/quarrylume
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install with DESTDIR failed")
endif()
expect_service_exec(${staged}/opt/quarrylume/${service} /opt/quarrylume/bin/quarrylume)
file(REMOVE_RECURSE ${PREFIX} ${staged})
