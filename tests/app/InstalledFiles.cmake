# Installs the build into a fresh prefix and checks what a desktop needs from
# it: the icon in the hicolor theme, and a desktop entry that validates cleanly.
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
execute_process(COMMAND desktop-file-validate ${entry}
                RESULT_VARIABLE valid OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT valid EQUAL 0 OR NOT said STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${said}")
endif()
file(REMOVE_RECURSE ${PREFIX})
