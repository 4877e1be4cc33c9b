# Writes the installed settings file: the bundled VekVIEW.INI with UPLOADPATH naming the
# installed demo collection's UPLOAD directory, so that the start menu's upload choice
# finds a directory. The value is a DOS path as the program sees it with the default drive
# map (C: is the host's /). Run at install time (cmake -P), when the prefix is final:
#   VEK_SETTINGS_SOURCE  the bundled settings file
#   VEK_SETTINGS_TARGET  where the installed one goes (DESTDIR included)
#   VEK_UPLOAD_HOST_DIR  the host directory UPLOADPATH is to name (DESTDIR left out)
cmake_minimum_required(VERSION 3.25)

# Each directory by its own 8.3 name: a name that is not one would be seen under an alias
# that depends on the names beside it, which cannot be known here.
set(dos_path "C:")
set(usable TRUE)
string(REGEX REPLACE "/+" "/" host_dir "${VEK_UPLOAD_HOST_DIR}")
string(REGEX REPLACE "^/|/$" "" host_dir "${host_dir}")
string(REPLACE "/" ";" parts "${host_dir}")
set(name_char "[A-Za-z0-9!#$%&'()@^_`{}~-]")
foreach(part IN LISTS parts)
  if(NOT part MATCHES "^${name_char}${name_char}?${name_char}?${name_char}?${name_char}?${name_char}?${name_char}?${name_char}?(\\.${name_char}${name_char}?${name_char}?)?$")
    set(usable FALSE)
    message(WARNING "'${part}' of ${VEK_UPLOAD_HOST_DIR} is no 8.3 name: the installed "
                    "settings leave UPLOADPATH empty (the upload choice then stays where it is)")
    break()
  endif()
  string(TOUPPER "${part}" part)
  string(APPEND dos_path "\\${part}")
endforeach()
string(LENGTH "${dos_path}" dos_length)
if(usable AND dos_length GREATER 66)
  set(usable FALSE)
  message(WARNING "${dos_path} is longer than a DOS directory can be: the installed settings "
                  "leave UPLOADPATH empty")
endif()
if(NOT usable)
  set(dos_path "")
endif()

# file(READ) drops the carriage returns: the lines are handled with LF alone, and written
# with CR LF, as the bundled file has them.
file(READ "${VEK_SETTINGS_SOURCE}" settings)
# The upload directory's comment and key in the bundled file, as one block.
string(REGEX MATCH "; the upload directory[^\n]*\n(;[^\n]*\n)*UPLOADPATH[^\n]*\n" block
       "${settings}")
if(block STREQUAL "")
  message(FATAL_ERROR "${VEK_SETTINGS_SOURCE} has no UPLOADPATH line to set")
endif()
string(CONCAT installed_block
       "; the upload directory, a DOS path (C: is the host's / unless VEKVIEW_DRIVES maps it\n"
       "; elsewhere): the UPLOAD directory of the demo collection installed with vekview\n"
       "UPLOADPATH = ${dos_path}\n")
string(REPLACE "${block}" "${installed_block}" settings "${settings}")
string(REPLACE "\r" "" settings "${settings}")
string(REPLACE "\n" "\r\n" settings "${settings}")
get_filename_component(target_dir "${VEK_SETTINGS_TARGET}" DIRECTORY)
file(MAKE_DIRECTORY "${target_dir}")
file(WRITE "${VEK_SETTINGS_TARGET}" "${settings}")
message(STATUS "Installing: ${VEK_SETTINGS_TARGET} (UPLOADPATH = ${dos_path})")
