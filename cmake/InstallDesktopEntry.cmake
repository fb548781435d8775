# Runs at install time: writes the desktop entry with the installed program's absolute path, so
# launchers and the telvar-vesk scheme start this install whatever PATH holds, then refreshes the
# prefix's desktop database so the scheme handler is known at once.
# Expects VESK_DESKTOP_ENTRY (the entry's source) to be set before this script is included, and
# VESK_DESKTOP_PROGRAM (the program's path in the prefix) for another program than the main one.
set(prefix "${CMAKE_INSTALL_PREFIX}")
if(NOT DEFINED VESK_DESKTOP_PROGRAM)
  set(VESK_DESKTOP_PROGRAM bin/tallowmere)
endif()
set(program "${prefix}/${VESK_DESKTOP_PROGRAM}")
# The standards' Exec quoting: plain when no character needs it, else in double quotes with ", `, $
# and \ escaped (the backslash twice, as the value is unescaped once before the quoting).
if(program MATCHES "^[A-Za-z0-9/._+-]+$")
  set(exec "${program}")
else()
  string(REPLACE "\\" "\\\\\\\\" quoted "${program}")
  string(REPLACE "\"" "\\\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\\\`" quoted "${quoted}")
  string(REPLACE "$" "\\\\$" quoted "${quoted}")
  set(exec "\"${quoted}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")

file(READ "${VESK_DESKTOP_ENTRY}" entry)
string(REGEX REPLACE "\nExec=[^ \n]+" "\nExec=${exec}" entry "${entry}")
set(applications "$ENV{DESTDIR}${prefix}/share/applications")
get_filename_component(entry_name "${VESK_DESKTOP_ENTRY}" NAME)
message(STATUS "Installing: ${applications}/${entry_name}")
file(WRITE "${applications}/${entry_name}" "${entry}")
unset(VESK_DESKTOP_PROGRAM)

# A staged install (DESTDIR) leaves the database to the package's own triggers.
if("$ENV{DESTDIR}" STREQUAL "")
  find_program(VESK_UPDATE_DESKTOP_DATABASE update-desktop-database)
  if(VESK_UPDATE_DESKTOP_DATABASE)
    execute_process(COMMAND "${VESK_UPDATE_DESKTOP_DATABASE}" "${applications}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(WARNING "update-desktop-database failed (${status}); the telvar-vesk links open only after the next desktop database update")
    endif()
  else()
    message(WARNING "update-desktop-database is not installed (desktop-file-utils); the telvar-vesk links open only after the next desktop database update")
  endif()
endif()
