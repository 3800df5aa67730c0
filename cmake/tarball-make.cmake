# cmake -DNAME= -DOUT= -DSTAGE= -DPROGRAMS=a,b -DPAGES=zqset.1,ja/zqset.1 -DSOURCE_DIR=
#   -DSTRIP= -DCHANGELOG= -P tarball-make.cmake
# Makes the portable tarball afresh (cmake/tarball.cmake): its files in name order, each
# with the date of the release's changelog entry, so that the same tree gives the same tarball.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/release-steps.cmake)
string(REPLACE "," ";" programs "${PROGRAMS}")
string(REPLACE "," ";" pages "${PAGES}")
set(top ${STAGE}/${NAME})
file(REMOVE_RECURSE ${top})
file(MAKE_DIRECTORY ${top}/bin)

foreach(program ${programs})
  file(COPY ${program} DESTINATION ${top}/bin
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  get_filename_component(name ${program} NAME)
  zq_run(${top} ${STRIP} ${top}/bin/${name})
endforeach()
foreach(page ${pages})
  zq_man_dir(${page} dir)
  file(COPY ${SOURCE_DIR}/man/${page} DESTINATION ${top}/share/man/${dir}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
file(COPY ${STAGE}/README ${SOURCE_DIR}/LICENSE DESTINATION ${top}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The trailer line of the latest entry: " -- maintainer  Sun, 20 Dec 2026 12:00:00 +0000".
file(STRINGS ${CHANGELOG} trailers REGEX "^ -- ")
list(GET trailers 0 trailer)
string(REGEX REPLACE "^.*>  " "" date "${trailer}")
file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE ${STAGE} ${top}/*)
list(SORT entries)
file(REMOVE ${OUT})
zq_run(${STAGE} ${CMAKE_COMMAND} -E tar czf ${OUT} --format=gnutar "--mtime=${date}" ${entries})
