# Stages a game folder from a small data tree made here, changes the data and stages it
# again; then checks that the real game folder holds none of CMake's files.
#   cmake -DSTAGE=<stage_game_folder.cmake> -DSCRATCH=<folder> -DGAME_DIR=<build/game> -P this
function(expect condition message)
    cmake_language(EVAL CODE "if(NOT (${condition}))\n message(FATAL_ERROR [[${message}]])\nendif()")
endfunction()
function(stage)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${SCRATCH}/data -DGAME=${SCRATCH}/game -P ${STAGE}
                    RESULT_VARIABLE failed)
    expect("NOT failed" "staging failed")
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
file(WRITE ${SCRATCH}/data/cfg/bounzel.cfg "mode= title\n")
file(WRITE ${SCRATCH}/data/levels/first/01.bzlevel "one\n")
file(WRITE ${SCRATCH}/data/levels/first/02.bzlevel "two\n")
stage()
expect("EXISTS \"${SCRATCH}/game/cfg/bounzel.cfg\"" "cfg/ was not staged")
expect("EXISTS \"${SCRATCH}/game/levels/first/02.bzlevel\"" "levels/ was not staged")
expect("IS_DIRECTORY \"${SCRATCH}/game/user levels\"" "\"user levels\" was not made")

# The game built its archive; staging the same data again keeps it.
file(WRITE ${SCRATCH}/game/levels.bz "archive")
file(WRITE "${SCRATCH}/game/user levels/mine.bzlevel" "mine\n")
stage()
expect("EXISTS \"${SCRATCH}/game/levels.bz\"" "levels.bz went although the levels did not change")

# A changed level and a removed one: the copy follows and the archive goes.
file(WRITE ${SCRATCH}/data/levels/first/01.bzlevel "one, changed\n")
file(REMOVE ${SCRATCH}/data/levels/first/02.bzlevel)
stage()
file(READ ${SCRATCH}/game/levels/first/01.bzlevel changed)
expect("changed STREQUAL [[one, changed
]]" "the changed level was not copied")
expect("NOT EXISTS \"${SCRATCH}/game/levels/first/02.bzlevel\"" "a level taken out of the data stayed")
expect("NOT EXISTS \"${SCRATCH}/game/levels.bz\"" "levels.bz stayed after the levels changed")
expect("EXISTS \"${SCRATCH}/game/user levels/mine.bzlevel\"" "a player's level was touched")
file(REMOVE_RECURSE ${SCRATCH})

# The staged game folder of this build holds what the game ships, not CMake's files.
foreach(name CMakeFiles Makefile cmake_install.cmake CTestTestfile.cmake build.ninja)
    expect("NOT EXISTS \"${GAME_DIR}/${name}\"" "${GAME_DIR} holds CMake's ${name}")
endforeach()
expect("EXISTS \"${GAME_DIR}/bounzel\"" "${GAME_DIR} has no game executable")
