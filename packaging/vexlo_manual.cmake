# Writes the manual page of vexlo from its own help texts (the overview and
# each command's --help), so that the page never says other than the command.
#   cmake -DVEXLO=build/bin/vexlo -DOUT=vexlo.1 -P vexlo_manual.cmake
execute_process(COMMAND ${VEXLO} --help OUTPUT_VARIABLE overview RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${VEXLO} --help failed")
endif()

# Help text as roff without filling: backslashes, leading dots and minus
# signs escaped.
function(as_roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REGEX MATCHALL "\n  [a-z]+ " rows "${overview}")
set(commands)
foreach(row ${rows})
  string(STRIP "${row}" name)
  list(APPEND commands ${name})
endforeach()

as_roff("${overview}" overview_roff)
set(page ".TH VEXLO 1 \"\" Vexlo \"User Commands\"
.SH NAME
vexlo \\- the host command for archives of old CAD drawings and slides
.SH SYNOPSIS
.B vexlo
.I command
.RI [ options ]
.I arguments...
.br
.B vexlo
.I command
.B \\-\\-help
.SH DESCRIPTION
.nf
${overview_roff}.fi
.SH COMMANDS
")
foreach(name ${commands})
  execute_process(COMMAND ${VEXLO} help ${name} OUTPUT_VARIABLE help RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${VEXLO} help ${name} failed")
  endif()
  as_roff("${help}" help_roff)
  string(APPEND page ".SS ${name}\n.nf\n${help_roff}.fi\n")
endforeach()
string(APPEND page ".SH FILES
.TP
.I ~/.local/share/vexlo/catalogue.sqlite
the catalogue of
.B vexlo index
and
.B vexlo search
(under
.I $XDG_DATA_HOME
when that is set)
.SH SEE ALSO
.BR vexloadi (1),
.BR vexlo2 (1),
.BR prmset (1)
")
file(WRITE ${OUT} "${page}")
