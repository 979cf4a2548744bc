# Copies the hand-written data beside the executable. Run at build time, so folders that
# appear later (levels/) are picked up without configuring again.
#   cmake -DSOURCE=<data folder> -DGAME=<game folder> -P stage_game_folder.cmake
foreach(folder cfg brand)
    if(EXISTS ${SOURCE}/${folder})
        file(COPY ${SOURCE}/${folder} DESTINATION ${GAME})
    endif()
endforeach()

# The levels are mirrored: a level taken out of the data goes from the game folder too.
# Whenever the copy changes, levels.bz goes with it, or the game would go on reading the
# archive it built from the old levels; it builds a new one from the folder on its next
# start.
function(levels_manifest folder out)
    set(manifest "")
    if(EXISTS ${folder})
        file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
        list(SORT files)
        foreach(name IN LISTS files)
            file(SHA1 ${folder}/${name} hash)
            string(APPEND manifest "${hash} ${name}\n")
        endforeach()
    endif()
    set(${out} "${manifest}" PARENT_SCOPE)
endfunction()

levels_manifest(${SOURCE}/levels wanted)
levels_manifest(${GAME}/levels staged)
if(NOT wanted STREQUAL staged)
    file(REMOVE_RECURSE ${GAME}/levels ${GAME}/levels.bz)
    if(EXISTS ${SOURCE}/levels)
        file(COPY ${SOURCE}/levels DESTINATION ${GAME})
    endif()
endif()
file(MAKE_DIRECTORY "${GAME}/user levels")
