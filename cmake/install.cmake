# `cmake --install <build> --prefix P` (and `make install PREFIX=P`): the game under P in the
# usual layout.
#   P/bin/skyduel
#   P/share/skyduel/DATA (or DATA.jka when the build packed one) and readme.txt
#   P/share/applications/skyduel.desktop
#   P/share/icons/hicolor/<size>x<size>/apps/skyduel.png
# Only the player's program is installed: skyduel-sim, the benchmark and the asset tools are for
# working on the game and run from the build folder.
include(GNUInstallDirs)

# Debian's package keeps a game's data under share/games (`make deb` sets it so).
set(SKYDUEL_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/skyduel CACHE STRING
    "Where the game's DATA and readme.txt go, under the prefix")

# The game looks for its data beside itself first, then in the installed data folder reached
# from its own folder (so a prefix chosen at install time, or moved later, still works), then in
# the data folder this build was configured for.
set(SKYDUEL_DATA_FULL_DIR ${CMAKE_INSTALL_PREFIX}/${SKYDUEL_DATA_INSTALL_DIR})
if(IS_ABSOLUTE ${SKYDUEL_DATA_INSTALL_DIR})
  set(SKYDUEL_DATA_FULL_DIR ${SKYDUEL_DATA_INSTALL_DIR})
endif()
file(RELATIVE_PATH SKYDUEL_DATA_FROM_BINARY ${CMAKE_INSTALL_FULL_BINDIR} ${SKYDUEL_DATA_FULL_DIR})
target_compile_definitions(skyduel PRIVATE
  SKYDUEL_INSTALLED_DATA_RELATIVE="${SKYDUEL_DATA_FROM_BINARY}"
  SKYDUEL_INSTALLED_DATA_FOLDER="${SKYDUEL_DATA_FULL_DIR}")

# --- the icon: the window's own drawing, written as PNGs at build time -------------------------
add_executable(skyduel-icon ${PROJECT_SOURCE_DIR}/tools/icon/main.cpp)
target_link_libraries(skyduel-icon PRIVATE skyduel_platform_sdl)
set(SKYDUEL_ICON_SIZES 32 48 64 128 256)
set(SKYDUEL_ICON_FILES)
foreach(size ${SKYDUEL_ICON_SIZES})
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/skyduel.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND skyduel-icon ${size} ${icon}
    DEPENDS skyduel-icon
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND SKYDUEL_ICON_FILES ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(icons ALL DEPENDS ${SKYDUEL_ICON_FILES})

# --- program, data, settings file ---------------------------------------------------------------
install(TARGETS skyduel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/readme.txt DESTINATION ${SKYDUEL_DATA_INSTALL_DIR})

# A packed DATA.jka stands in for the whole DATA folder, so the loose folder is installed only
# when the build has no archive. Decided when installing, since `make archive` may come later.
# file(INSTALL) puts DESTDIR in front of the destination itself.
install(CODE "
  set(skyduel_data_dir \"${SKYDUEL_DATA_INSTALL_DIR}\")
  if(NOT IS_ABSOLUTE \"\${skyduel_data_dir}\")
    set(skyduel_data_dir \"\${CMAKE_INSTALL_PREFIX}/\${skyduel_data_dir}\")
  endif()
  if(EXISTS \"${CMAKE_BINARY_DIR}/DATA.jka\")
    file(INSTALL DESTINATION \"\${skyduel_data_dir}\" TYPE FILE
         FILES \"${CMAKE_BINARY_DIR}/DATA.jka\")
  else()
    file(INSTALL DESTINATION \"\${skyduel_data_dir}\" TYPE DIRECTORY
         FILES \"${CMAKE_BINARY_DIR}/DATA\")
  endif()
")

# --- desktop entry --------------------------------------------------------------------------------
# The launcher starts the installed binary by its full path, which is known only once the prefix
# is: a prefix outside PATH (~/games, /opt/skyduel) still launches. A path with characters that
# a launcher would read as quoting or as part of a command line falls back to the bare name.
install(CODE "
  set(skyduel_bin_dir \"${CMAKE_INSTALL_BINDIR}\")
  if(NOT IS_ABSOLUTE \"\${skyduel_bin_dir}\")
    set(skyduel_bin_dir \"\${CMAKE_INSTALL_PREFIX}/\${skyduel_bin_dir}\")
  endif()
  set(SKYDUEL_DESKTOP_EXEC \"\${skyduel_bin_dir}/skyduel\")
  if(NOT SKYDUEL_DESKTOP_EXEC MATCHES \"^[-A-Za-z0-9_./+@,]+\$\")
    set(SKYDUEL_DESKTOP_EXEC skyduel)
  endif()
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/skyduel.desktop.in\"
                 \"${CMAKE_BINARY_DIR}/packaging/skyduel.desktop\" @ONLY)
")
install(FILES ${CMAKE_BINARY_DIR}/packaging/skyduel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
