# Installing. The program lives in a folder of its own (lib/quillvessel/bin), with its libraries in lib/ and
# its factory folders beside it, as it finds them all from its own path; bin/ holds a link to it. The
# desktop entry, the file types and their icons go where desktops look for them.
include(GNUInstallDirs)
set(QV_INSTALL_HOME "${CMAKE_INSTALL_LIBDIR}/quillvessel")
set(QV_DESKTOP_ID quillvessel.desktop)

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
  qv_shared_libraries(libraries "${PROJECT_SOURCE_DIR}")
  # The run paths the installed files find each other by; the build tree keeps its own.
  set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
  set_target_properties(${libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${program} RUNTIME DESTINATION "${QV_INSTALL_HOME}/bin")
  install(TARGETS ${libraries} LIBRARY DESTINATION "${QV_INSTALL_HOME}/lib")
  foreach(folder Settings PlugIn ICCProfiles)
    if(EXISTS "${CMAKE_BINARY_DIR}/${folder}")
      # The plug-ins built there are installed as targets, with the installed run path.
      install(DIRECTORY "${CMAKE_BINARY_DIR}/${folder}" DESTINATION "${QV_INSTALL_HOME}" PATTERN "*.qsl" EXCLUDE)
    endif()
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
  install(DIRECTORY "${theme}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")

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

# The install tests install the build into a staging folder.
function(qv_install_tests)
  if(TARGET test_qvAppShell_install)
    target_compile_definitions(test_qvAppShell_install PRIVATE "QV_BUILD_DIR=\"${CMAKE_BINARY_DIR}\""
                               "QV_CMAKE_COMMAND=\"${CMAKE_COMMAND}\"")
    add_dependencies(test_qvAppShell_install QV_Sprig qv_hicolor)

  endif()
endfunction()
