# Files built into the program. Each kind of resource keeps its own file here.
include(${CMAKE_CURRENT_LIST_DIR}/migrations.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ui_assets.cmake)
