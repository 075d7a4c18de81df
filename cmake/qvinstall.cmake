# Installing. The program lives in a folder of its own (lib/quillvessel/bin), with its libraries in lib/ and
# its factory folders beside it, as it finds them all from its own path; bin/ holds a link to it. The
# desktop entry, the file types and their icons go where desktops look for them.
include(GNUInstallDirs)
set(QV_INSTALL_HOME "${CMAKE_INSTALL_LIBDIR}/quillvessel")
set(QV_DESKTOP_ID quillvessel.desktop)
# What the install carries, one list: every part a target that builds it. scripts/run builds the target
# qv_installed, which depends on exactly the parts, and the install rules of what is built are made from
# the same list, so that no part can be built and not installed or installed and not built.
set(QV_INSTALLED_TARGET qv_installed)

# qv_install_part(target DESTINATION dir [DIRECTORY folder]): the target's file installed into dir below
# the prefix; for a custom target, the folder it fills, installed with its contents.
function(qv_install_part target)
  cmake_parse_arguments(P "" "DESTINATION;DIRECTORY" "" ${ARGN})
  if(NOT P_DESTINATION)
    message(FATAL_ERROR "qv_install_part(${target}): no DESTINATION")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "UTILITY" AND NOT P_DIRECTORY)
    message(FATAL_ERROR "qv_install_part(${target}): a custom target names the DIRECTORY it fills")
  endif()
  set_property(GLOBAL APPEND PROPERTY QV_INSTALL_PARTS ${target})
  set_target_properties(${target} PROPERTIES QV_INSTALL_DESTINATION "${P_DESTINATION}"
                        QV_INSTALL_DIRECTORY "${P_DIRECTORY}")
endfunction()

# Every shared library made below dir.
function(qv_shared_libraries out dir)
  set(found "")
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    qv_shared_libraries(more "${d}")
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(qv_install_program program)
  set(source "${PROJECT_SOURCE_DIR}/app/install")
  qv_install_part(${program} DESTINATION "${QV_INSTALL_HOME}/bin")
  qv_shared_libraries(libraries "${PROJECT_SOURCE_DIR}")
  foreach(library IN LISTS libraries)
    qv_install_part(${library} DESTINATION "${QV_INSTALL_HOME}/lib")
  endforeach()

  # The prefix may change at install time, so the link and the entry's command are made then.
  set(name $<TARGET_FILE_NAME:${program}>)
  install(CODE "
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    set(bin \"\$ENV{DESTDIR}\${prefix}/${CMAKE_INSTALL_BINDIR}\")
    file(RELATIVE_PATH target \"\${prefix}/${CMAKE_INSTALL_BINDIR}\" \"\${prefix}/${QV_INSTALL_HOME}/bin/${name}\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(CREATE_LINK \"\${target}\" \"\${bin}/${name}\" SYMBOLIC)
    set(QV_INSTALLED_PROGRAM \"\${prefix}/${CMAKE_INSTALL_BINDIR}/${name}\")
    set(applications \"\$ENV{DESTDIR}\${prefix}/${CMAKE_INSTALL_DATADIR}/applications\")
    configure_file(\"${source}/quillvessel.desktop.in\" \"\${applications}/${QV_DESKTOP_ID}\" @ONLY)
    message(STATUS \"Installing: \${bin}/${name}, \${applications}/${QV_DESKTOP_ID}\")
    # The folders the program keeps its plug-ins and colour profiles in, empty as shipped.
    foreach(folder PlugIn ICCProfiles/CMYKProfiles ICCProfiles/RGBProfiles)
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${prefix}/${QV_INSTALL_HOME}/\${folder}\")
    endforeach()
  ")
  install(FILES "${source}/quillvessel.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages")

  # The icons are drawn from the icon resources when those change.
  add_executable(qvhicolor "${source}/hicolor.cpp")
  target_link_libraries(qvhicolor PRIVATE qvresc_core)
  target_compile_options(qvhicolor PRIVATE ${QV_WARNINGS})
  set(theme "${CMAKE_BINARY_DIR}/hicolor")
  set(list "${PROJECT_SOURCE_DIR}/platform/res/resources.txt")
  file(GLOB icon_images CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/platform/res/images/*.png")
  add_custom_command(OUTPUT "${theme}/256x256/apps/quillvessel.png"
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:qvhicolor> "${list}" "${theme}"
    DEPENDS qvhicolor "${list}" ${icon_images}
    COMMENT "Drawing the icons of the icon theme"
    VERBATIM)
  add_custom_target(qv_hicolor ALL DEPENDS "${theme}/256x256/apps/quillvessel.png")
  qv_install_part(qv_hicolor DESTINATION "${CMAKE_INSTALL_DATADIR}/icons" DIRECTORY "${theme}")

  qv_install_parts()

  # A plain install to the system refreshes the desktop's caches; a staged one leaves that to its package.
  install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
      find_program(QV_MIME_UPDATE update-mime-database)
      find_program(QV_DESKTOP_UPDATE update-desktop-database)
      if(QV_MIME_UPDATE)
        execute_process(COMMAND \${QV_MIME_UPDATE} \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\")
      endif()
      if(QV_DESKTOP_UPDATE)
        execute_process(COMMAND \${QV_DESKTOP_UPDATE} \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
      endif()
    endif()
  ")
  qv_install_tests()
endfunction()

# The install rules of the parts, and the target that builds them all. A file finds the libraries from
# where it is installed.
function(qv_install_parts)
  get_property(parts GLOBAL PROPERTY QV_INSTALL_PARTS)
  set(listed "")
  foreach(part IN LISTS parts)
    get_target_property(type ${part} TYPE)
    get_target_property(destination ${part} QV_INSTALL_DESTINATION)
    if(type STREQUAL "UTILITY")
      get_target_property(folder ${part} QV_INSTALL_DIRECTORY)
      install(DIRECTORY "${folder}" DESTINATION "${destination}")
      string(APPEND listed "${part}\t${folder}\t${destination}\n")
      continue()
    endif()
    file(RELATIVE_PATH libraries "/${destination}" "/${QV_INSTALL_HOME}/lib")
    if(libraries STREQUAL "")
      set_target_properties(${part} PROPERTIES INSTALL_RPATH "$ORIGIN")
    else()
      set_target_properties(${part} PROPERTIES INSTALL_RPATH "$ORIGIN/${libraries}")
    endif()
    if(type STREQUAL "EXECUTABLE")
      install(TARGETS ${part} RUNTIME DESTINATION "${destination}")
    else()
      install(TARGETS ${part} LIBRARY DESTINATION "${destination}")
    endif()
    string(APPEND listed "${part}\t$<TARGET_FILE:${part}>\t${destination}\n")
  endforeach()
  add_custom_target(${QV_INSTALLED_TARGET})
  add_dependencies(${QV_INSTALLED_TARGET} ${parts})
  # The list as built, for the test that holds the build and the install rules to it.
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/${QV_INSTALLED_TARGET}.txt" CONTENT "${listed}")
endfunction()

# The install tests install the build into a staging folder; like the journeys, they run the program as
# people have it, with everything the install carries built.
function(qv_install_tests)
  get_property(tests DIRECTORY "${PROJECT_SOURCE_DIR}/app/shell" PROPERTY BUILDSYSTEM_TARGETS)
  list(FILTER tests INCLUDE REGEX "^test_qvAppShell_(xvfb.*|install)$")
  foreach(test IN LISTS tests)
    add_dependencies(${test} ${QV_INSTALLED_TARGET})
  endforeach()
  foreach(test test_qvAppShell_install test_qvAppShell_xvfbinstalled)
    if(TARGET ${test})
      target_compile_definitions(${test} PRIVATE "QV_BUILD_DIR=\"${CMAKE_BINARY_DIR}\""
                                 "QV_CMAKE_COMMAND=\"${CMAKE_COMMAND}\"" "QV_MAKE_PROGRAM=\"${CMAKE_MAKE_PROGRAM}\""
                                 "QV_INSTALLED_TARGET=\"${QV_INSTALLED_TARGET}\"")
    endif()
  endforeach()
endfunction()
