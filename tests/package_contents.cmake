# Installs the build tree into a fresh folder, as the Debian package is made from it, and checks that the
# programs and their manual pages are there. Run as: cmake -DBUILD_DIR=... -DSTAGE_DIR=... -P this file.
file(REMOVE_RECURSE ${STAGE_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE_DIR}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "installing the build tree failed: ${result}")
endif()
set(expected
    bin/korva-qz-vador
    bin/korva-cli
    bin/korva-sensor-sim
    share/man/man1/korva-qz-vador.1.gz
    share/man/man1/korva-cli.1.gz
    share/man/man1/korva-sensor-sim.1.gz)
foreach(path ${expected})
  if(NOT EXISTS ${STAGE_DIR}/${path})
    message(FATAL_ERROR "the package lacks ${path}")
  endif()
endforeach()
file(REMOVE_RECURSE ${STAGE_DIR})
