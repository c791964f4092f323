# Sources of the shape and surface windows, the texture dialog and the about box, added to the
# window layer's library by src/ui/CMakeLists.txt.
set(QUORIX_TOOL_WINDOW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/shape_form.h
    ${CMAKE_CURRENT_LIST_DIR}/shape_form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/surface_form.h
    ${CMAKE_CURRENT_LIST_DIR}/surface_form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tex_dialog.h
    ${CMAKE_CURRENT_LIST_DIR}/tex_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/about_box.h
    ${CMAKE_CURRENT_LIST_DIR}/about_box.cpp
)
