# Copies the hand-written data beside the executable. Run at build time, so folders that
# appear later (levels/) are picked up without configuring again.
foreach(folder cfg brand levels)
    if(EXISTS ${SOURCE}/${folder})
        file(COPY ${SOURCE}/${folder} DESTINATION ${GAME})
    endif()
endforeach()
file(MAKE_DIRECTORY "${GAME}/user levels")
