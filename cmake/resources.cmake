# Resources compiled into lumapost_core.
include(${CMAKE_CURRENT_LIST_DIR}/migrations.cmake)
