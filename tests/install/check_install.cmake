# Installs the build into an empty prefix, checks what a desktop needs is there (PNG icons
# of the sizes they claim), and plays the installed game headless from that prefix.
# Run by ctest: cmake -DBUILD_DIR= -DPREFIX= -DAPP_ID= -DICON_SIZES= -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

include(GNUInstallDirs)
set(share "${PREFIX}/${CMAKE_INSTALL_DATADIR}")
set(wanted
    "${PREFIX}/${CMAKE_INSTALL_BINDIR}/familyday"
    "${share}/familyday/assets/settings.yaml"
    "${share}/familyday/assets/scenes/startup.yaml"
    "${share}/applications/${APP_ID}.desktop"
    "${share}/metainfo/${APP_ID}.metainfo.xml"
    "${share}/icons/hicolor/scalable/apps/${APP_ID}.svg"
    "${share}/doc/familyday/LICENSE"
    "${share}/doc/familyday/README.md")
foreach(size ${ICON_SIZES})
  list(APPEND wanted "${share}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
endforeach()
foreach(f ${wanted})
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# A PNG's width and height are the two big-endian words after the IHDR tag, at byte 16.
foreach(size ${ICON_SIZES})
  set(png "${share}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
  file(READ "${png}" head LIMIT 24 HEX)
  string(SUBSTRING "${head}" 0 16 magic)
  string(SUBSTRING "${head}" 32 8 w)
  string(SUBSTRING "${head}" 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  if(NOT magic STREQUAL "89504e470d0a1a0a" OR NOT w EQUAL size OR NOT h EQUAL size)
    message(FATAL_ERROR "${png}: expected a ${size}x${size} PNG, found ${w}x${h} (signature ${magic})")
  endif()
endforeach()

# From a folder outside the source tree, the installed game must find the installed assets
# and play from the start-up scene through the privacy gate into the main menu.
file(MAKE_DIRECTORY "${PREFIX}/run")
file(WRITE "${PREFIX}/run/start.fds" "prefs clear\nload startup\nframes 30\npress Canvas/PolicyPanel/Accept\n"
                                     "seconds 3\nexpect scene mainMenu\nexpect active Canvas/Parts true\n")
execute_process(COMMAND "${PREFIX}/${CMAKE_INSTALL_BINDIR}/familyday" --headless --script start.fds
                        --data-dir "${PREFIX}/run/data"
                WORKING_DIRECTORY "${PREFIX}/run"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${rc}):\n${out}")
endif()
string(FIND "${out}" "familyday: assets from ${share}/familyday/assets (installed)" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed game did not read the installed assets:\n${out}")
endif()
message(STATUS "installed into ${PREFIX} and played from there")
