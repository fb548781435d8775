# Run as a test: cmake -DSOURCE_DIR=<tree> -P CheckIncludes.cmake. Fails on an include that runs
# against the direction the libraries link in: platform/ and shared/ never include app/; the readings,
# the intents and the player views include no app/ folder but their own and the ones they link (the
# player views also the widget actions' enumerations, which are headers alone); the
# bundle area, which the records link, includes neither the records nor another area. The C headers
# of a desktop facility (the sound server, X, the kernel's, GIO, the calendar store) and QtDBus appear
# only in the Linux backends under platform/<area>/linux/.

# folder | the include prefixes it must not use | the prefixes allowed in spite of them (comma lists)
cmake_minimum_required(VERSION 3.25)

set(rules
  "platform|app/|"
  "shared|app/|"
  "app/shell/readings|app/|app/shell/readings/"
  "app/intents|app/|app/intents/,app/shell/readings/"
  "app/desktop-music/views|app/|app/desktop-music/views/,app/shell/readings/,app/intents/WidgetMusicAction.h,app/intents/WidgetSoundAction.h"
  "platform/bundle|shared/,platform/|platform/bundle/")

set(violations "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 banned)
  list(GET parts 2 allowed)
  string(REPLACE "," ";" banned "${banned}")
  string(REPLACE "," ";" allowed "${allowed}")
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" path "${line}")
      set(bad FALSE)
      foreach(prefix IN LISTS banned)
        string(FIND "${path}" "${prefix}" at)
        if(at EQUAL 0)
          set(bad TRUE)
        endif()
      endforeach()
      foreach(prefix IN LISTS allowed)
        string(FIND "${path}" "${prefix}" at)
        if(prefix AND at EQUAL 0)
          set(bad FALSE)
        endif()
      endforeach()
      if(bad)
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${source})
        string(APPEND violations "  ${rel} includes ${path}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

set(facility_headers "pulse/" "xcb/" "linux/" "gio/" "libecal/" "libical/" "libedataserver/" "gst/" "QDBus" "QtDBus")
foreach(folder app platform shared live-music widget)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${source})
    if(rel MATCHES "^platform/[^/]+/linux/")
      continue()
    endif()
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^<]*<([^>]*)>.*$" "\\1" path "${line}")
      foreach(prefix IN LISTS facility_headers)
        string(FIND "${path}" "${prefix}" at)
        if(at EQUAL 0)
          string(APPEND violations "  ${rel} includes <${path}>, which belongs in a Linux backend\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that run the wrong way:\n${violations}")
endif()
