# Writes the source release: the tree committed at HEAD under bounzel-<version>/, which
# holds everything ./run.sh and ./test.sh need.
#   cmake -DSOURCE=<checkout> -DVERSION=<1.1> -DOUT=<bounzel-1.1.tar.gz> -P source_release.cmake
find_program(GIT git)
if(NOT GIT)
    message(FATAL_ERROR "The source release is made with git, which was not found")
endif()
execute_process(COMMAND ${GIT} -C ${SOURCE} rev-parse --verify HEAD
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "'${SOURCE}' is not a git checkout with a commit: no source release")
endif()
execute_process(COMMAND ${GIT} -C ${SOURCE} status --porcelain --untracked-files=no
    OUTPUT_VARIABLE changes)
if(NOT changes STREQUAL "")
    message(WARNING "Changes not yet committed are not in the source release:\n${changes}")
endif()
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
execute_process(COMMAND ${GIT} -C ${SOURCE} archive --format=tar.gz --prefix=bounzel-${VERSION}/ -o ${OUT} HEAD
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "git archive failed (status ${status})")
endif()
message(STATUS "Wrote ${OUT}")
