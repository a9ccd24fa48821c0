# Program code sees the PC through pc/pc.h alone: no host header at all, and
# of pc/ no other header, in every file of common/, vexloadi/, prmset/ and
# vexlo2/, main.cpp included; nor anything of tools/, tests/, fuzz/ or
# bench/. Generators under a gen/ folder run on the host when the tree is
# built and are no program code. Within VEXLOADI the viewer sits above the
# display client, the drawing code and the geometry: vexloadi/devices/,
# drawing/ and geometry/ include nothing of vexloadi/viewer/ (what they need
# of the viewer's choices is in geometry/viewports.h). Run at every build; a
# violation fails it with the lines named.
#   cmake -DSOURCE_DIR=<tree> [-DFOLDERS=a;b] [-DSTAMP=<file>] -P check_program_includes.cmake
if(NOT FOLDERS)
  set(FOLDERS common vexloadi prmset vexlo2)
endif()
set(sources "")
foreach(folder ${FOLDERS})
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(FILTER found EXCLUDE REGEX "/gen/")
  list(APPEND sources ${found})
endforeach()
set(violations "")
foreach(source ${sources})
  file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
  set(below_viewer FALSE)
  if(relative MATCHES "^vexloadi/(devices|drawing|geometry)/")
    set(below_viewer TRUE)
  endif()
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*<")
      list(APPEND violations "${source}: ${line} (a host header)")
    elseif(line MATCHES "#[ \t]*include[ \t]*\"pc/" AND NOT line MATCHES "\"pc/pc\\.h\"")
      list(APPEND violations "${source}: ${line} (only pc/pc.h of pc/)")
    elseif(line MATCHES "#[ \t]*include[ \t]*\"(tools|tests|fuzz|bench)/")
      list(APPEND violations "${source}: ${line} (not program code)")
    elseif(below_viewer AND line MATCHES "#[ \t]*include[ \t]*\"vexloadi/viewer/")
      list(APPEND violations "${source}: ${line} (the viewer is above this folder)")
    endif()
  endforeach()
endforeach()
if(violations)
  foreach(violation ${violations})
    message(NOTICE "${violation}")
  endforeach()
  message(FATAL_ERROR "program code includes what it may not (the lines above)")
endif()
list(LENGTH sources count)
if(STAMP)
  file(WRITE ${STAMP} "${count} files\n")
endif()
message(STATUS "program code includes only pc/pc.h of the PC, and nothing below the viewer includes it (${count} files)")
