# Takes out of the game root the files that an earlier build made there and
# the current one no longer makes: a data file deleted or renamed, a line
# taken out of a generator's table. Left in place they would go on being
# read, and packed, on this machine only, hiding the missing file until a
# clean build. Files the build never listed (what the game writes, what a
# developer put there by hand) stay. Then keeps the current list, which
# the next build compares with.
#
#   cmake -DROOT=<folder> -DLIST=<files the build makes> -DKEPT=<list of the last build> -P PruneGameRoot.cmake
#
# Both lists hold one path a line, relative to the folder: the game root, or
# the data folder for a generator that lists what it wrote.

foreach(var IN ITEMS ROOT LIST KEPT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "PruneGameRoot: ${var} is not set")
  endif()
endforeach()

file(STRINGS ${LIST} current)
set(previous)
if(EXISTS ${KEPT})
  file(STRINGS ${KEPT} previous)
endif()

list(LENGTH current count)
if(count GREATER 0)
  list(REMOVE_ITEM previous ${current})
endif()
foreach(entry IN LISTS previous)
  # Only the root's own files: the lists are the build's, but a path that
  # leaves the root must never be followed.
  if(entry MATCHES "^/|(^|/)\\.\\.(/|$)")
    message(WARNING "PruneGameRoot: ignored \"${entry}\", which is not inside the game root")
    continue()
  endif()
  if(EXISTS ${ROOT}/${entry} OR IS_SYMLINK ${ROOT}/${entry})
    message(STATUS "Removed ${ROOT}/${entry}: the build no longer makes it")
    file(REMOVE ${ROOT}/${entry})
  endif()
endforeach()

file(COPY_FILE ${LIST} ${KEPT})
