# Removes what `cmake --install BUILD` put in place, as BUILD/install_manifest.txt lists it:
#   cmake --build BUILD --target uninstall       # sudo as for the install; DESTDIR as for it
#   cmake -DMANIFEST=BUILD/install_manifest.txt -P packaging/uninstall.cmake
# The manifest names the files without DESTDIR, as the install does, so DESTDIR is put before each
# name again. Files already gone are said and skipped. A file that an installed Debian package
# holds (the manifest of an install into /usr, removing what `apt-get purge` should) is left and
# makes the whole fail. Folders are left, as they may hold other programs' files, but for the
# program's own (share/doc/vuzurivov) when it is empty.
if(NOT MANIFEST)
  message(FATAL_ERROR "uninstall: give the install's manifest: -DMANIFEST=BUILD/install_manifest.txt")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "uninstall: no ${MANIFEST}: nothing was installed from this build folder")
endif()

file(STRINGS "${MANIFEST}" files)
set(destdir "$ENV{DESTDIR}")
find_program(dpkg_query dpkg-query)
set(removed 0)
set(kept "")
set(folders "")
foreach(name IN LISTS files)
  if(NOT IS_ABSOLUTE "${name}")
    message(WARNING "uninstall: '${name}' in the manifest is no absolute path; left")
    list(APPEND kept "${name}")
    continue()
  endif()
  set(path "${destdir}${name}")
  if(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
    message(STATUS "Not there: ${path}")
    continue()
  endif()
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    message(WARNING "uninstall: ${path} is a folder; left")
    list(APPEND kept "${path}")
    continue()
  endif()
  if(destdir STREQUAL "" AND dpkg_query)
    execute_process(COMMAND "${dpkg_query}" -S "${path}"
                    RESULT_VARIABLE owned OUTPUT_VARIABLE owner ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(owned EQUAL 0)
      string(REGEX REPLACE ":.*" "" owner "${owner}")
      message(WARNING "uninstall: ${path} belongs to the Debian package ${owner}; left "
                      "(apt-get purge ${owner} removes it)")
      list(APPEND kept "${path}")
      continue()
    endif()
  endif()
  file(REMOVE "${path}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(SEND_ERROR "uninstall: could not remove ${path}")
    list(APPEND kept "${path}")
    continue()
  endif()
  message(STATUS "Removed: ${path}")
  math(EXPR removed "${removed} + 1")
  get_filename_component(folder "${path}" DIRECTORY)
  get_filename_component(folder_name "${folder}" NAME)
  if(folder_name STREQUAL "vuzurivov")
    list(APPEND folders "${folder}")
  endif()
endforeach()

list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  # rmdir removes a folder only when it is empty.
  execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0)
    message(STATUS "Removed: ${folder}/")
  endif()
endforeach()

list(LENGTH kept kept_count)
message(STATUS "uninstall: ${removed} files removed")
if(kept_count GREATER 0)
  message(FATAL_ERROR "uninstall: ${kept_count} left: ${kept}")
endif()
