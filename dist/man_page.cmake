# Writes the manual page (section 6) around the game's own usage text.
#   cmake -DGAME=<bounzel> -DOUT=<bounzel.6> -DVERSION=<1.1> -DDATE=<yyyy-mm-dd>
#         -DDATADIR=<installed data folder> -P man_page.cmake
execute_process(COMMAND ${GAME} -help OUTPUT_VARIABLE usage RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR usage STREQUAL "")
    message(FATAL_ERROR "'${GAME} -help' gave no usage text (status ${status})")
endif()
# Text inside .nf: backslashes doubled, a leading dot or quote made literal.
string(REPLACE "\\" "\\e" usage "${usage}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" usage "${usage}")
file(WRITE ${OUT} ".TH BOUNZEL 6 \"${DATE}\" \"Bounzel ${VERSION}\" \"Games\"
.SH NAME
bounzel \\- a puzzle arcade game of rolling balls and mirrors
.SH SYNOPSIS
.B bounzel
.RI [ \\-KEY\\ VALUE ]...\\& [ LEVEL.bzlevel | DEMO.bzdemo ]
.SH DESCRIPTION
Balls roll across a 32\\(mu24 grid and you steer them by placing, removing and switching
mirrors. Collect every pill to win a level. The game draws its own picture at 640\\(mu480.
.SH OPTIONS
.nf
${usage}.fi
.SH FILES
.TP
.I ${DATADIR}/
The game's data: cfg/, brand/, assets/ and levels/.
.TP
.I $XDG_DATA_HOME/Varnhold/Bounzel/
The player's settings (user.cfg) and the high scores (hiscores.cfg); by default under
~/.local/share.
.TP
.I $XDG_STATE_HOME/Varnhold/Bounzel/logs/bounzel.log
The log of the last run; by default under ~/.local/state.
.TP
.I $XDG_CACHE_HOME/Varnhold/Bounzel/
The archives assets.bz and levels.bz, built from the data on the first start and again
after an update; by default under ~/.cache.
.TP
.I Bounzel/
Screenshots (F5), in the pictures folder that xdg-user-dir names, else ~/Pictures.
")
