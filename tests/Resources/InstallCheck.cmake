# Installs the build into a fresh prefix and checks the layout the program relies on: bin/ with the
# program and the local operator beside Resources/, the desktop entry naming the installed program, the icon in the XDG
# places, and the resource checks passing on the installed tree.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(path bin/Mirel bin/mirel-operator Resources/Css/DefaultSheet.css Resources/Skins_1/Icon/Logo.png
             share/applications/mirel.desktop share/icons/hicolor/scalable/apps/mirel.svg
             share/icons/hicolor/64x64/apps/mirel.png share/icons/hicolor/256x256/apps/mirel.png)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "the installed tree has no ${path}")
  endif()
endforeach()
file(STRINGS "${PREFIX}/share/applications/mirel.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=${PREFIX}/bin/Mirel")
  message(FATAL_ERROR "the desktop entry runs '${exec}', not the installed program")
endif()
file(GLOB stray "${PREFIX}/bin/*_test" "${PREFIX}/bin/*_tests" "${PREFIX}/bin/mirel_screenshots"
                "${PREFIX}/bin/mirel_svgrender")
if(stray)
  message(FATAL_ERROR "test or developer programs were installed: ${stray}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "MIREL_RESOURCES_ROOT=${PREFIX}/Resources"
                        "${CHECK}" --gtest_filter=ResourceTree.*
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the resource checks fail on the installed tree:\n${out}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
